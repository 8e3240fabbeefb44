// Placement maths: world placement through rotated and scaled parents, re-parenting with and without
// keeping the world placement, sibling order, and the UI rectangle layout with canvas scaling.
#include <gtest/gtest.h>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/backends/headless/HeadlessRunner.h"

using namespace engine;

namespace {

constexpr float kEps = 1e-4f;

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, kEps);
    EXPECT_NEAR(actual.y, expected.y, kEps);
    EXPECT_NEAR(actual.z, expected.z, kEps);
}
void ExpectNear(Vector2 actual, Vector2 expected) {
    ExpectNear(Vector3(actual), Vector3(expected));
}

TEST(Rotation, EulerAnglesReadBackWhatWasSet) {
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
    ExpectNear(Quaternion::Euler({90, 90, 90}) * Vector3(0, 1, 0), {0, 0, 1});
}

class ParentFixture : public ::testing::Test {
protected:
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
    ExpectNear(child->position(), {10, 2, 0});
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
    ExpectNear(child->localPosition(), {0, 5, 0});
    ExpectNear(child->position(), {0, 0, 0});
    child->SetEulerAngles({0, 0, 30});
    EXPECT_NEAR(child->localEulerAngles().z, 300, kEps);
    child->Translate({1, 1, 0});
    ExpectNear(child->position(), {1, 1, 0});
    ExpectNear(child->InverseTransformPoint(child->TransformPoint({3, -2, 1})), {3, -2, 1});
}

TEST_F(ParentFixture, NonUniformScaleStretchesAlongTheParentsAxes) {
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

    mover->SetParent(parent, true);
    EXPECT_EQ(mover->parent(), parent);
    ExpectNear(mover->position(), {5, 5, 0});
    EXPECT_NEAR(mover->eulerAngles().z, 30, kEps);
    ExpectNear(mover->lossyScale(), {1, 1, 1});
    ExpectNear(mover->localScale(), {0.5f, 0.5f, 0.5f});

    mover->SetParent(nullptr, true);
    EXPECT_EQ(mover->parent(), nullptr);
    ExpectNear(mover->position(), {5, 5, 0});
    ExpectNear(mover->localScale(), {1, 1, 1});

    mover->SetParent(parent, false);
    ExpectNear(mover->localPosition(), {5, 5, 0});
    ExpectNear(mover->position(), {0, 10, 0});
    EXPECT_NEAR(mover->eulerAngles().z, 120, kEps);
}

TEST_F(ParentFixture, SetParentRefusesCyclesAndOrdersSiblings) {
    parent->SetParent(child);
    EXPECT_EQ(parent->parent(), nullptr);
    Transform* second = GameObject::Create("Second", parent)->transform();
    Transform* third = GameObject::Create("Third", parent)->transform();
    EXPECT_EQ(parent->childCount(), 3);
    EXPECT_EQ(third->GetSiblingIndex(), 2);
    third->SetAsFirstSibling();
    EXPECT_EQ(parent->GetChild(0), third);
    EXPECT_EQ(parent->GetChild(1), child);
    child->SetSiblingIndex(99);
    EXPECT_EQ(parent->GetChild(2), child);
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
    EXPECT_FALSE(go->activeInHierarchy());
    EXPECT_EQ(GameObject::Find("Go"), nullptr);
    go->transform()->SetParent(nullptr);
    EXPECT_TRUE(go->activeInHierarchy());
    EXPECT_EQ(GameObject::Find("Go"), go);
}

// ---- UI rectangles

class RectFixture : public ::testing::Test {
protected:
    void SetUp() override {
        panel = GameObject::CreateUI("Panel")->rectTransform();
        panel->sizeDelta = {200, 100};
        rt = GameObject::CreateUI("Item", panel)->rectTransform();
    }
    RectTransform* panel = nullptr;
    RectTransform* rt = nullptr;
};

TEST_F(RectFixture, AnchorsPivotAndAnchoredPositionPlaceTheRectangle) {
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
    rt->SetOffsetMin({10, 20});
    rt->SetOffsetMax({-30, -40});
    ExpectNear(rt->offsetMin(), {10, 20});
    ExpectNear(rt->offsetMax(), {-30, -40});
    ExpectNear(rt->rect().size(), {160, 40});
    ExpectNear(rt->localPosition(), {-10, -10, 0});
    Vector3 c[4];
    rt->GetWorldCorners(c);
    ExpectNear(c[0], {-90, -30, 0});  // panel's bottom-left (-100, -50) moved in by the offsets
    ExpectNear(c[2], {70, 10, 0});
}

TEST_F(RectFixture, SetSizeWithCurrentAnchorsGivesThatSizeWhateverTheAnchors) {
    rt->anchorMin = {0, .5f};
    rt->anchorMax = {1, .5f};
    rt->SetSizeWithCurrentAnchors(Axis::Horizontal, 120);
    rt->SetSizeWithCurrentAnchors(Axis::Vertical, 30);
    ExpectNear(rt->rect().size(), {120, 30});
    ExpectNear(rt->sizeDelta, {-80, 30});
    panel->sizeDelta = {300, 100};  // stretched axis follows the parent, fixed one does not
    ExpectNear(rt->rect().size(), {220, 30});
}

TEST_F(RectFixture, LocalPositionSetterMovesTheAnchoredPosition) {
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->SetLocalPosition({0, 0, 3});
    ExpectNear(rt->anchoredPosition, {100, 50});
    EXPECT_FLOAT_EQ(rt->localPosition().z, 3);
    rt->SetParent(nullptr, true);  // world placement kept when leaving the panel
    ExpectNear(rt->position(), {0, 0, 3});
}

TEST(CanvasScaling, ScaleFactorBlendsWidthAndHeightInLogSpaceOrExpands) {
    using Mode = Canvas::ScaleMode;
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
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, kEps);
    }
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
    top->anchorMin = top->anchorMax = {0.5f, 1};
    top->pivot = {0.5f, 1};
    top->sizeDelta = {1080, 100};
    Vector3 c[4];
    top->GetWorldCorners(c);
    ExpectNear(c[1], {640 - 1080 * .375f / 2, 720, 0});
    ExpectNear(c[3], {640 + 1080 * .375f / 2, 720 - 100 * .375f, 0});
}

TEST(CanvasScaling, CanvasCoversTheScreenAndChildrenLandOnScreenPixels) {
    HeadlessRunner run;
    Screen::SetSize(540, 960);
    GameObject* go = GameObject::CreateUI("Canvas");
    go->AddComponent<Canvas>();
    RectTransform* canvas = go->rectTransform();
    ExpectNear(canvas->rect().size(), {1080, 1920});
    Vector3 c[4];
    canvas->GetWorldCorners(c);
    ExpectNear(c[0], {0, 0, 0});
    ExpectNear(c[2], {540, 960, 0});

    RectTransform* badge = GameObject::CreateUI("Badge", canvas)->rectTransform();
    badge->anchorMin = badge->anchorMax = badge->pivot = {1, 1};
    badge->anchoredPosition = {-20, -20};
    badge->sizeDelta = {100, 100};
    badge->GetWorldCorners(c);
    ExpectNear(c[0], {480, 900, 0});
    ExpectNear(c[2], {530, 950, 0});

    Screen::SetSize(1080, 1920);  // the next frame lays the canvas out again
    run.Frame();
    badge->GetWorldCorners(c);
    ExpectNear(c[2], {1060, 1900, 0});
}

}  // namespace
