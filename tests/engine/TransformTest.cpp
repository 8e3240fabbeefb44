// Placement maths: world placement through rotated and scaled parents, re-parenting with and without
// keeping the world placement, sibling order, the UI rectangle layout with canvas scaling, and world
// placements that stay true however the chain above them changes between reads.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/backends/headless/HeadlessRunner.h"

using namespace engine;

namespace {

// An absolute tolerance, used for positions, angles in degrees and scales alike.
constexpr float kEps = 1e-4f;

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, kEps);
    EXPECT_NEAR(actual.y, expected.y, kEps);
    EXPECT_NEAR(actual.z, expected.z, kEps);
}
void ExpectNear(Vector2 actual, Vector2 expected) {
    // Both sides are widened in the same way, so z cannot make the comparison fail.
    ExpectNear(Vector3(actual), Vector3(expected));
}

TEST(Rotation, EulerAnglesReadBackWhatWasSet) {
    // Euler angles are not unique, so the cases stick to values that read back unchanged: x stays
    // clear of 90 and 270, where y and z merge, and angles lie from 0 up to 360. Thus 350 must
    // return as 350 and not as -10.
    const Vector3 cases[] = {{0, 0, 90},     {30, 45, 60}, {0, 180, 0},
                             {10, 200, 300}, {350, 15, 0}, {0, 0, 180}};
    for (Vector3 e : cases) {
        SCOPED_TRACE(::testing::Message() << e.x << "," << e.y << "," << e.z);
        ExpectNear(Quaternion::Euler(e).EulerAngles(), e);
    }
}

TEST(Rotation, AppliesZThenXThenY) {
    ExpectNear(Quaternion::Euler({0, 0, 90}) * Vector3(1, 0, 0), {0, 1, 0});  // anticlockwise seen from -z
    ExpectNear(Quaternion::Euler({90, 0, 0}) * Vector3(0, 1, 0), {0, 0, 1});
    // Z first: x axis goes to y, then X takes y to z, then Y leaves z turning towards x.
    ExpectNear(Quaternion::Euler({90, 90, 90}) * Vector3(1, 0, 0), {1, 0, 0});
    // Z takes y to -x, X leaves that alone, and Y turns -x to z. Another order of the three turns
    // would give a different axis.
    ExpectNear(Quaternion::Euler({90, 90, 90}) * Vector3(0, 1, 0), {0, 0, 1});
}

class ParentFixture : public ::testing::Test {
protected:
    // With scale 2, a quarter turn and an offset of 10, the parent takes a local point (x, y) to
    // world (10 - 2y, 2x). The expected values in the tests below follow from this.
    void SetUp() override {
        parent = GameObject::Create("Parent")->transform();
        parent->SetLocalPosition({10, 0, 0});
        parent->SetLocalEulerAngles({0, 0, 90});
        parent->SetLocalScale({2, 2, 2});
        child = GameObject::Create("Child", parent)->transform();
    }
    Transform* parent = nullptr;
    Transform* child = nullptr;
};

TEST_F(ParentFixture, WorldPlacementGoesThroughRotatedScaledParent) {
    child->SetLocalPosition({1, 0, 0});
    child->SetLocalEulerAngles({0, 0, 45});
    // Local (1, 0) gives (10 - 0, 2 * 1). The child's own rotation does not affect where its
    // origin lies.
    ExpectNear(child->position(), {10, 2, 0});
    // The parent's 90 degrees and the child's 45 add up, since both turn about z.
    EXPECT_NEAR(child->eulerAngles().z, 135, kEps);
    ExpectNear(child->lossyScale(), {2, 2, 2});
    ExpectNear(child->TransformPoint({1, 0, 0}), {10 - 2 * 0.70710678f, 2 + 2 * 0.70710678f, 0});

    GameObject* grandchild = GameObject::Create("Grandchild", child);
    grandchild->transform()->SetLocalPosition({0, 1, 0});
    // Child's x axis points along world (-1, 1)/sqrt2 * 2 after 135 degrees; y along (-1, -1)/sqrt2 * 2.
    ExpectNear(grandchild->transform()->position(), {10 - 1.41421356f, 2 - 1.41421356f, 0});
}

TEST_F(ParentFixture, SettingWorldPlacementSolvesForLocal) {
    child->SetPosition({0, 0, 0});
    // Solves 10 - 2y = 0 and 2x = 0, which gives y = 5 and x = 0.
    ExpectNear(child->localPosition(), {0, 5, 0});
    ExpectNear(child->position(), {0, 0, 0});
    child->SetEulerAngles({0, 0, 30});
    // World 30 less the parent's 90 is -60, which reads back as 300.
    EXPECT_NEAR(child->localEulerAngles().z, 300, kEps);
    // The child is turned by 30 degrees in the world, yet it ends at exactly (1, 1, 0), so this
    // form of Translate moves along the world axes and not the child's own.
    child->Translate({1, 1, 0});
    ExpectNear(child->position(), {1, 1, 0});
    // The two conversions must undo each other through the whole chain, including rotation and
    // scale.
    ExpectNear(child->InverseTransformPoint(child->TransformPoint({3, -2, 1})), {3, -2, 1});
}

TEST_F(ParentFixture, NonUniformScaleStretchesAlongTheParentsAxes) {
    // Replaces the fixture's rotation and scale, leaving only its offset of 10: x becomes 10 + 2 *
    // 1 and y stays 1.
    parent->SetLocalEulerAngles({0, 0, 0});
    parent->SetLocalScale({2, 1, 1});
    child->SetLocalPosition({1, 1, 0});
    ExpectNear(child->position(), {12, 1, 0});
    ExpectNear(child->lossyScale(), {2, 1, 1});
}

TEST_F(ParentFixture, SetParentKeepsWorldPlacementOrLocalAsAsked) {
    Transform* mover = GameObject::Create("Mover")->transform();
    mover->SetLocalPosition({5, 5, 0});
    mover->SetLocalEulerAngles({0, 0, 30});

    // Keeping the world placement means solving for new local values. The parent doubles sizes, so
    // the local scale has to drop to a half for the world scale to stay 1.
    mover->SetParent(parent, true);
    EXPECT_EQ(mover->parent(), parent);
    ExpectNear(mover->position(), {5, 5, 0});
    EXPECT_NEAR(mover->eulerAngles().z, 30, kEps);
    ExpectNear(mover->lossyScale(), {1, 1, 1});
    ExpectNear(mover->localScale(), {0.5f, 0.5f, 0.5f});

    // With no parent, local and world are the same, so the local scale returns to 1.
    mover->SetParent(nullptr, true);
    EXPECT_EQ(mover->parent(), nullptr);
    ExpectNear(mover->position(), {5, 5, 0});
    ExpectNear(mover->localScale(), {1, 1, 1});

    // Here the local values stay and the world ones change: local (5, 5) lands at (10 - 2 * 5, 2 *
    // 5), and the angle becomes 90 + 30.
    mover->SetParent(parent, false);
    ExpectNear(mover->localPosition(), {5, 5, 0});
    ExpectNear(mover->position(), {0, 10, 0});
    EXPECT_NEAR(mover->eulerAngles().z, 120, kEps);
}

TEST_F(ParentFixture, SetParentRefusesCyclesAndOrdersSiblings) {
    // The child already hangs below the parent, so this would close a loop. The call is refused
    // and the parent remains a root.
    parent->SetParent(child);
    EXPECT_EQ(parent->parent(), nullptr);
    Transform* second = GameObject::Create("Second", parent)->transform();
    Transform* third = GameObject::Create("Third", parent)->transform();
    EXPECT_EQ(parent->childCount(), 3);
    EXPECT_EQ(third->GetSiblingIndex(), 2);
    // The order goes from child, second, third to third, child, second.
    third->SetAsFirstSibling();
    EXPECT_EQ(parent->GetChild(0), third);
    EXPECT_EQ(parent->GetChild(1), child);
    // An index past the end is clamped to the last place, giving third, second, child.
    child->SetSiblingIndex(99);
    EXPECT_EQ(parent->GetChild(2), child);
    // Indices outside the list, above or below, yield nullptr.
    EXPECT_EQ(parent->GetChild(3), nullptr);
    EXPECT_EQ(parent->GetChild(-1), nullptr);
    EXPECT_TRUE(second->IsChildOf(parent));
    EXPECT_FALSE(parent->IsChildOf(second));
}

TEST(Reparent, MovingUnderAnInactiveParentDeactivatesInHierarchy) {
    GameObject* off = GameObject::Create("Off");
    off->SetActive(false);
    GameObject* go = GameObject::Create("Go");
    go->transform()->SetParent(off->transform());
    // The object's own active flag was never touched; it is inactive only through its parent, and
    // Find skips it for that reason.
    EXPECT_FALSE(go->activeInHierarchy());
    EXPECT_EQ(GameObject::Find("Go"), nullptr);
    go->transform()->SetParent(nullptr);
    // Leaving the inactive parent is enough to make it active again, with no SetActive call on the
    // object.
    EXPECT_TRUE(go->activeInHierarchy());
    EXPECT_EQ(GameObject::Find("Go"), go);
}

// ---- UI rectangles

class RectFixture : public ::testing::Test {
protected:
    // The panel spans (-100, -50) to (100, 50) around its own pivot, which is the origin for the
    // item's local positions below.
    void SetUp() override {
        panel = GameObject::CreateUI("Panel")->rectTransform();
        panel->sizeDelta = {200, 100};
        rt = GameObject::CreateUI("Item", panel)->rectTransform();
    }
    RectTransform* panel = nullptr;
    RectTransform* rt = nullptr;
};

TEST_F(RectFixture, AnchorsPivotAndAnchoredPositionPlaceTheRectangle) {
    // The expected rect is measured from the item's own pivot, while localPosition is where that
    // pivot lies from the panel's pivot. The size is the anchor span times the panel's size plus
    // sizeDelta, and the rect starts at minus pivot times size. For "top strip" that gives 1 * 200
    // + 0 by 0 * 100 + 30, starting at (-100, -30), with the pivot on the panel's top edge at y =
    // 50.
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Rect rect;
        Vector2 localPosition;
    };
    const Case cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 5}, {50, 20}, {-25, -10, 50, 20}, {10, 5}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {50, 50}, {0, 0, 50, 50}, {-95, -45}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 50}, {-50, -50, 50, 50}, {95, 45}},
        {"stretched", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -10}, {-90, -45, 180, 90}, {0, 0}},
        {"stretched, pivot low", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0, 200, 100}, {-100, -50}},
        {"top strip", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 30}, {-100, -30, 200, 30}, {0, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One item serves all the cases, so each of these fields is set every time and nothing
        // carries over from the case before.
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.anchoredPosition;
        rt->sizeDelta = c.sizeDelta;
        Rect r = rt->rect();
        ExpectNear(Vector2(r.x, r.y), c.rect.min());
        ExpectNear(r.size(), c.rect.size());
        ExpectNear(rt->localPosition(), Vector3(c.localPosition));
    }
}

TEST_F(RectFixture, OffsetsMoveTheEdgesAndKeepTheOtherEdge) {
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    // Each setter moves two edges and must leave the opposite ones in place, which is why both
    // offsets are read back only after both calls.
    rt->SetOffsetMin({10, 20});
    rt->SetOffsetMax({-30, -40});
    ExpectNear(rt->offsetMin(), {10, 20});
    ExpectNear(rt->offsetMax(), {-30, -40});
    // The panel's 200 by 100 loses 10 + 30 across and 20 + 40 upwards.
    ExpectNear(rt->rect().size(), {160, 40});
    // The edges run from -90 to 70 and from -30 to 10, so the centred pivot lies at (-10, -10).
    ExpectNear(rt->localPosition(), {-10, -10, 0});
    Vector3 c[4];
    rt->GetWorldCorners(c);
    ExpectNear(c[0], {-90, -30, 0});  // panel's bottom-left (-100, -50) moved in by the offsets
    // Corners run from bottom-left through top-left and top-right to bottom-right, so index 2 is
    // the top-right one.
    ExpectNear(c[2], {70, 10, 0});
}

TEST_F(RectFixture, SetSizeWithCurrentAnchorsGivesThatSizeWhateverTheAnchors) {
    rt->anchorMin = {0, .5f};
    rt->anchorMax = {1, .5f};
    rt->SetSizeWithCurrentAnchors(Axis::Horizontal, 120);
    rt->SetSizeWithCurrentAnchors(Axis::Vertical, 30);
    ExpectNear(rt->rect().size(), {120, 30});
    // Across, the anchors already span the panel's 200, so a width of 120 needs a delta of -80.
    // Upwards they meet in one point, so the delta is the height itself.
    ExpectNear(rt->sizeDelta, {-80, 30});
    panel->sizeDelta = {300, 100};  // stretched axis follows the parent, fixed one does not
    // The delta of -80 stays as it was, so the width becomes 300 - 80.
    ExpectNear(rt->rect().size(), {220, 30});
}

TEST_F(RectFixture, LocalPositionSetterMovesTheAnchoredPosition) {
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->SetLocalPosition({0, 0, 3});
    // The anchors sit at the panel's bottom-left, (-100, -50) from its centre. Reaching the centre
    // therefore takes an anchored position of (100, 50).
    ExpectNear(rt->anchoredPosition, {100, 50});
    // The anchored position has no z, so the depth has to be stored beside it.
    EXPECT_FLOAT_EQ(rt->localPosition().z, 3);
    rt->SetParent(nullptr, true);  // world placement kept when leaving the panel
    ExpectNear(rt->position(), {0, 0, 3});
}

TEST(CanvasScaling, ScaleFactorBlendsWidthAndHeightInLogSpaceOrExpands) {
    using Mode = Canvas::ScaleMode;
    // The expected scales assume the reference size a new canvas starts with, 1080 by 1920. In the
    // matching mode the width ratio and height ratio are blended as logarithms: for 1080 by 960 at
    // a weight of one half, the ratios 1 and 0.5 give the square root of 0.5, about 0.707, where a
    // plain average would give 0.75. In Expand, 1280 by 720 takes the smaller of 1.185 and 0.375.
    struct Case {
        int w, h;
        Mode mode;
        float match, scale;
    };
    const Case cases[] = {
        {1080, 1920, Mode::MatchWidthOrHeight, .5f, 1},
        {540, 960, Mode::MatchWidthOrHeight, .5f, .5f},
        {1080, 960, Mode::MatchWidthOrHeight, 0, 1},
        {1080, 960, Mode::MatchWidthOrHeight, 1, .5f},
        {1080, 960, Mode::MatchWidthOrHeight, .5f, .70710678f},
        {2160, 1920, Mode::MatchWidthOrHeight, .5f, 1.41421356f},
        // Expand: the smaller of the two scales, whatever the match weight says.
        {540, 960, Mode::Expand, .5f, .5f},
        {1280, 720, Mode::Expand, .5f, .375f},
        {320, 480, Mode::Expand, 0, .25f},
        {720, 1600, Mode::Expand, 1, .66666667f},
    };
    GameObject* go = GameObject::CreateUI("Canvas");
    auto* canvas = go->AddComponent<Canvas>();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.w << "x" << c.h << " mode " << static_cast<int>(c.mode) << " match " << c.match);
        Screen::SetSize(c.w, c.h);
        canvas->scaleMode = c.mode;
        canvas->matchWidthOrHeight = c.match;
        // Read straight after the changes with no frame in between, so the factor has to follow
        // the screen and the fields at once.
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, kEps);
    }
}

TEST(CanvasScaling, TheScaleFollowsTheReferenceSizeChangedAfterARead) {
    Screen::SetSize(540, 960);
    GameObject* go = GameObject::CreateUI("Canvas");
    auto* canvas = go->AddComponent<Canvas>();
    EXPECT_NEAR(canvas->scaleFactor(), .5f, kEps);
    canvas->referenceResolution = {540, 960};
    EXPECT_NEAR(canvas->scaleFactor(), 1, kEps);
    canvas->referenceResolution = {540, 480};
    // Width now matches at 1 and height at 2. Blended half and half in log space, that is the
    // square root of 2.
    EXPECT_NEAR(canvas->scaleFactor(), 1.41421356f, kEps);
    canvas->referenceResolution = {0, 480};  // no reference: unscaled
    EXPECT_EQ(canvas->scaleFactor(), 1);
    Engine::Reset();
}

TEST(CanvasScaling, ExpandKeepsTheReferenceRectangleWholeInALandscapeWindow) {
    HeadlessRunner run;
    Screen::SetSize(1280, 720);
    GameObject* go = GameObject::CreateUI("Canvas");
    auto* canvas = go->AddComponent<Canvas>();
    canvas->scaleMode = Canvas::ScaleMode::Expand;
    run.Frame();
    // Full height, and wider than the reference: 1280 / 0.375 units across.
    ExpectNear(go->rectTransform()->rect().size(), {1280 / .375f, 1920});
    RectTransform* top = GameObject::CreateUI("Top", go->transform())->rectTransform();
    // Anchored and pivoted at the middle of the top edge, so it hangs down from the top of the
    // screen and spreads evenly to both sides.
    top->anchorMin = top->anchorMax = {0.5f, 1};
    top->pivot = {0.5f, 1};
    top->sizeDelta = {1080, 100};
    Vector3 c[4];
    top->GetWorldCorners(c);
    // World units are screen pixels from the bottom-left corner. At a scale of 0.375 the bar is
    // 405 wide, so it runs from 437.5 to 842.5 and leaves room on either side.
    ExpectNear(c[1], {640 - 1080 * .375f / 2, 720, 0});
    ExpectNear(c[3], {640 + 1080 * .375f / 2, 720 - 100 * .375f, 0});
}

TEST(CanvasScaling, CanvasCoversTheScreenAndChildrenLandOnScreenPixels) {
    HeadlessRunner run;
    Screen::SetSize(540, 960);
    GameObject* go = GameObject::CreateUI("Canvas");
    go->AddComponent<Canvas>();
    RectTransform* canvas = go->rectTransform();
    // The screen is half the reference size, so the scale is 0.5 and the canvas still measures the
    // full reference in its own units.
    ExpectNear(canvas->rect().size(), {1080, 1920});
    Vector3 c[4];
    canvas->GetWorldCorners(c);
    ExpectNear(c[0], {0, 0, 0});
    ExpectNear(c[2], {540, 960, 0});

    RectTransform* badge = GameObject::CreateUI("Badge", canvas)->rectTransform();
    // Anchors and pivot all sit at the top-right, so the anchored position is the inset of the
    // badge's own top-right corner from that of the screen.
    badge->anchorMin = badge->anchorMax = badge->pivot = {1, 1};
    badge->anchoredPosition = {-20, -20};
    badge->sizeDelta = {100, 100};
    badge->GetWorldCorners(c);
    // In canvas units the badge runs from (960, 1800) to (1060, 1900); halving gives these pixels.
    ExpectNear(c[0], {480, 900, 0});
    ExpectNear(c[2], {530, 950, 0});

    Screen::SetSize(1080, 1920);  // the next frame lays the canvas out again
    run.Frame();
    badge->GetWorldCorners(c);
    // The scale is now 1, so the same inset of 20 units is 20 pixels from the edges of the larger
    // screen.
    ExpectNear(c[2], {1060, 1900, 0});
}

// ---- World placement read after every kind of change above it

// A mixed chain: a plain root, three UI levels and a plain leaf, beside a sibling branch to move the
// middle level into. Every check builds a twin of the chain from the same fields: a twin has never
// been read, so what it gives is worked out from nothing, and the chain must give the same.
class ChainFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root = GameObject::Create("Root")->transform();
        root->SetLocalPosition({100, 50, 0});
        top = GameObject::CreateUI("Top", root)->rectTransform();
        top->sizeDelta = {400, 300};
        other = GameObject::CreateUI("Other", top)->rectTransform();
        other->anchorMin = {0, 0};
        other->anchorMax = {0.5f, 1};
        other->SetLocalEulerAngles({0, 0, 30});
        middle = GameObject::CreateUI("Middle", top)->rectTransform();
        // Three quarters of top's 400 less 20, and half of its 300 less 10, make middle 280 by
        // 140.
        middle->anchorMin = {0.25f, 0};
        middle->anchorMax = {1, 0.5f};
        middle->sizeDelta = {-20, -10};
        bottom = GameObject::CreateUI("Bottom", middle)->rectTransform();
        bottom->anchorMin = {0, 0};
        bottom->anchorMax = {1, 1};
        // A pivot at the top-left makes the leaf follow bottom's left edge, and through it
        // middle's left edge, whatever their widths.
        bottom->pivot = {0, 1};
        bottom->anchoredPosition = {5, -5};
        leaf = GameObject::Create("Leaf", bottom)->transform();
        leaf->SetLocalPosition({7, 3, 1});
        leaf->SetLocalScale({2, 1, 1});
    }

    // Builds a fresh copy of `t` and everything above it; returns the copy of `t`.
    static Transform* Twin(const Transform* t) {
        // The recursion reaches the root first, so each parent copy is complete before its child
        // is made. The copy of the root gets no parent, which keeps the twins out of the chain
        // under test.
        Transform* parentTwin = t->parent() ? Twin(t->parent()) : nullptr;
        auto* rt = dynamic_cast<const RectTransform*>(t);
        // The copy must be of the same kind as the original, because the comparison casts it to
        // RectTransform without a check.
        GameObject* go =
            rt ? GameObject::CreateUI("Twin", parentTwin) : GameObject::Create("Twin", parentTwin);
        Transform* twin = go->transform();
        twin->SetLocalRotation(t->localRotation());
        twin->SetLocalScale(t->localScale());
        // For a rectangle only the depth of this call lasts, since x and y are replaced through
        // anchoredPosition at the end.
        twin->SetLocalPosition(t->localPosition());
        if (rt) {
            RectTransform* copy = go->rectTransform();
            copy->anchorMin = rt->anchorMin;
            copy->anchorMax = rt->anchorMax;
            copy->pivot = rt->pivot;
            copy->sizeDelta = rt->sizeDelta;
            copy->anchoredPosition = rt->anchoredPosition;  // exactly, not solved back from the position
        }
        return twin;
    }

    // Compares everything that can be derived from the placement, not just the position: two
    // chains may agree on where an origin lies and still differ in scale, rotation or rectangle.
    static void ExpectLikeItsTwin(const Transform* t) {
        SCOPED_TRACE(t->gameObject()->name());
        const Transform* twin = Twin(t);
        ExpectNear(t->position(), twin->position());
        ExpectNear(t->lossyScale(), twin->lossyScale());
        ExpectNear(t->eulerAngles(), twin->eulerAngles());
        // The three coordinates differ and none is zero, so an error along any axis moves the
        // result.
        ExpectNear(t->TransformPoint({10, -20, 3}), twin->TransformPoint({10, -20, 3}));
        if (auto* rt = dynamic_cast<const RectTransform*>(t)) {
            Rect a = rt->rect(), b = static_cast<const RectTransform*>(twin)->rect();
            ExpectNear(Vector2(a.x, a.y), Vector2(b.x, b.y));
            ExpectNear(a.size(), b.size());
            Vector3 ca[4], cb[4];
            rt->GetWorldCorners(ca);
            static_cast<const RectTransform*>(twin)->GetWorldCorners(cb);
            // The corners combine the rectangle with the world placement, so they catch one being
            // up to date while the other is not.
            for (int i = 0; i < 4; ++i) ExpectNear(ca[i], cb[i]);
        }
    }

    Transform* root = nullptr;
    RectTransform* top = nullptr;
    RectTransform* other = nullptr;
    RectTransform* middle = nullptr;
    RectTransform* bottom = nullptr;
    Transform* leaf = nullptr;
};

TEST_F(ChainFixture, EveryReadFollowsWhateverChangedAboveIt) {
    // The changes build on each other: each one starts from the state left by all the steps before
    // it, so inserting or moving a step alters what the later ones test.
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // Applied one after another; each is read from the leaf first, so the levels between it and the
    // change have not been read since.
    const Step steps[] = {
        {"first read", [] {}},
        {"nothing changed", [] {}},
        {"root moves",
         [this] {
             root->SetLocalPosition({-30, 80, 2});
         }},
        {"root rotates",
         [this] {
             root->SetLocalEulerAngles({0, 0, 90});
         }},
        {"root scales",
         [this] {
             root->SetLocalScale({0.5f, 0.5f, 1});
         }},
        {"top is resized",
         [this] {
             // A direct assignment to a member and not a call to a setter, so the reads that
             // follow have to find out for themselves that top's size is new.
             top->sizeDelta = {600, 200};
         }},
        {"top's anchored position",
         [this] {
             top->anchoredPosition = {12, -8};
         }},
        {"top's pivot",
         [this] {
             top->pivot = {0, 0};
         }},
        {"middle's anchors",
         [this] {
             // Between the quarter and three-quarter lines of a top now 600 wide, middle gets 300
             // - 20 = 280 across, and the full height of 200 - 10 = 190.
             middle->anchorMax = {0.75f, 1};
         }},
        {"middle's offsets",
         [this] {
             // Moves the left and lower edges only, so size and anchored position change together.
             middle->SetOffsetMin({4, 6});
         }},
        {"middle rotates",
         [this] {
             middle->SetLocalEulerAngles({0, 0, -45});
         }},
        {"middle's depth",
         [this] {
             // On a rectangle this sets the depth and also rewrites the anchored position to match
             // x and y.
             middle->SetLocalPosition({0, 0, 5});
         }},
        {"bottom's pivot",
         [this] {
             bottom->pivot = {1, 0};
         }},
        {"leaf's own scale",
         [this] {
             leaf->SetLocalScale({1, 3, 1});
         }},
        {"middle moves under a sibling, local kept", [this] { middle->SetParent(other, false); }},
        {"the sibling it is under moves",
         [this] {
             // Middle hangs below other at this point, so the change has to reach the leaf through
             // its new parent and not the one it was built under.
             other->sizeDelta = {50, 50};
         }},
        {"middle moves back, world kept", [this] { middle->SetParent(top, true); }},
        {"middle moves to the root", [this] { middle->SetParent(nullptr, false); }},
        {"middle moves back under top", [this] { middle->SetParent(top, false); }},
        {"top is deactivated", [this] { top->gameObject()->SetActive(false); }},
        {"top is resized while inactive",
         [this] {
             // A change made while the branch is inactive must count at once and must still hold
             // after activation. The twins are active, so this also checks that placement does not
             // depend on the active state.
             top->sizeDelta = {320, 480};
         }},
        {"top is activated again", [this] { top->gameObject()->SetActive(true); }},
        {"a setter changes top and puts it back",
         [this] {
             top->SetSizeWithCurrentAnchors(Axis::Horizontal, 10);
             // The width ends at 320, where it stood before the step, so the chain has to read
             // exactly as it did then.
             top->SetSizeWithCurrentAnchors(Axis::Horizontal, 320);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // The order runs from the leaf upwards, so the leaf's read must bring in every changed
        // level by itself. Other comes along although the leaf is under it only for some of the
        // steps.
        const Transform* levels[] = {leaf, bottom, middle, top, other, root};
        for (const Transform* t : levels) ExpectLikeItsTwin(t);
    }
}

TEST_F(ChainFixture, AMoveFarAboveShowsInTheLeafsWorldPosition) {
    Vector3 before = leaf->position();
    // Only the root is touched. Nothing in this test rotates, so shifts at any level add up
    // directly along the x axis.
    root->SetLocalPosition(root->localPosition() + Vector3(10, 0, 0));
    ExpectNear(leaf->position(), before + Vector3(10, 0, 0));
    // Top grows by 20 either side of its centred pivot; middle's left edge, which the leaf follows,
    // sits a quarter of the way across it.
    top->sizeDelta = top->sizeDelta + Vector2(40, 0);
    // The terms are the root's move of 10, the left edge going 20 out, and a quarter of the added
    // 40 coming back in. They cancel, so the leaf is where it began.
    ExpectNear(leaf->position(), before + Vector3(10 - 20 + 40 * 0.25f, 0, 0));
    Vector3 grown = leaf->position();
    top->pivot = {0, 0.5f};  // top's left edge goes where its centre was: half its 440 width right
    ExpectNear(leaf->position(), grown + Vector3(220, 0, 0));
    root->SetLocalScale({2, 2, 2});
    // With no rotation in the chain the scales multiply axis by axis: the leaf's own (2, 1, 1)
    // times the root's 2.
    ExpectNear(leaf->lossyScale(), {4, 2, 2});
}

}  // namespace
