/*
 * Builds the rope-pulling prototype scene and animates its looks. Build creates the sky, ground,
 * two figures and rope, then gives their pointers to Game2, which holds the pull. The LateUpdate
 * methods turn state into pictures: a figure leans and steps by its animator's "direction" value,
 * the stripes follow the ground object's z position, and the label prints the pull. They set no
 * game state themselves.
 */
#include "game/scenes/RopeScene.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineRenderer.h"

namespace tallowen::RopeScene {

namespace {

constexpr Color kSky{0.78f, 0.88f, 0.97f, 1};
constexpr Color kGrass{0.45f, 0.7f, 0.3f, 1};
constexpr Color kStripe{0.38f, 0.62f, 0.25f, 1};
constexpr Color kRope{0.86f, 0.72f, 0.47f, 1};
constexpr Color kSkin{0.97f, 0.84f, 0.69f, 1};
constexpr Color kInk{0.12f, 0.13f, 0.18f, 1};
constexpr Color kLeft{0.0f, 0.67f, 0.97f, 1};
constexpr Color kRight{0.97f, 0.2f, 0.12f, 1};
constexpr float kHorizon = -200;
constexpr float kFeet = -300;
// The 22 stripes made in Build share this span, so the gap at the wrap equals the others when
// spacing is 3960 / 22 = 180. Change the count, spacing and span together.
constexpr float kSpan = 3960;  // the stripes wrap over more than a landscape window shows

RectTransform* Rect(const char* name, Transform* parent, Vector2 pos, Vector2 size,
                    Vector2 pivot = {0.5f, 0.5f}) {
    auto* rt = GameObject::CreateUI(name, parent)->rectTransform();
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

Image* Fill(RectTransform* rt, Color c, ImageShape shape = ImageShape::Rectangle, float radius = 0) {
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->color = c;
    img->shape = shape;
    img->cornerRadius = radius;
    img->raycastTarget = false;
    return img;
}

Text* Label(const char* name, Transform* parent, const std::string& text, Vector2 pos, float size, Color c) {
    auto* t = Rect(name, parent, pos, {1000, size * 1.5f})->gameObject()->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = c;
    t->fontStyle = FontStyle::Bold;
    t->raycastTarget = false;
    return t;
}

struct Figure {
    Animator* animator;
    Transform* hands;
};

// A figure standing at x with its feet on the ground, its arms reaching towards the middle.
Figure BuildFigure(Transform* canvas, const char* name, float x, float side, Color shirt) {
    RectTransform* root = Rect(name, canvas, {x, kFeet}, {10, 10}, {0.5f, 0});
    auto* animator = root->gameObject()->AddComponent<Animator>();
    RectTransform* body = Rect("Body", root, {0, 0}, {10, 10}, {0.5f, 0});
    // Legs have their pivot at the top edge, so the rotation in FigurePose swings them from the
    // hip.
    RectTransform* legA = Rect("LegA", body, {-18, 170}, {34, 180}, {0.5f, 1});
    RectTransform* legB = Rect("LegB", body, {18, 170}, {34, 180}, {0.5f, 1});
    Fill(legA, kInk, ImageShape::RoundedRectangle, 16);
    Fill(legB, kInk, ImageShape::RoundedRectangle, 16);
    Fill(Rect("Torso", body, {0, 270}, {96, 230}), shirt, ImageShape::RoundedRectangle, 40);
    Fill(Rect("Head", body, {0, 445}, {120, 120}), kSkin, ImageShape::Circle);
    // The arm turns from the shoulder towards the rope; the hands sit at its end.
    RectTransform* arm = Rect("Arm", body, {side * 20, 330}, {190, 30}, {0, 0.5f});
    // Both arms slope 18 degrees down towards the middle: -18 points right, 198 points left. A
    // 190-unit arm reaches about 181 sideways, so with figures at -300 and 300 the hands start
    // near x = -99 and 99.
    arm->SetLocalEulerAngles({0, 0, side > 0 ? -18.0f : 198.0f});
    Fill(arm, kSkin, ImageShape::RoundedRectangle, 14);
    RectTransform* hands = Rect("Hands", arm, {190, 0}, {46, 46});
    // Anchored to the arm's shoulder end, so an offset of 190 is exactly its tip.
    hands->anchorMin = hands->anchorMax = {0, 0.5f};
    Fill(hands, kSkin, ImageShape::Circle);
    auto* pose = root->gameObject()->AddComponent<FigurePose>();
    pose->animator = animator;
    pose->body = body;
    pose->legA = legA;
    pose->legB = legB;
    pose->side = side;
    return {animator, hands};
}

}  // namespace

void FigurePose::LateUpdate() {
    if (!animator || !body) return;
    float d = animator->GetFloat("direction");
    float pull = std::clamp(d / 2.0f, -1.0f, 1.0f);  // 2 is the prototype's top speed
    // The side (1 or -1) mirrors the lean: the same positive pull tilts the left figure
    // anticlockwise and the right one clockwise.
    body->SetLocalEulerAngles({0, 0, side * pull * maxLeanDegrees});
    // Feet step in proportion to the speed: standing still at 0.
    stride_ += std::abs(pull) * Time::deltaTime() * 12;
    // The stride is a phase that keeps running, while the pull scales the swing. A direction of 1
    // gives pull 0.5: 6 radians a second at the full 22 degrees, which is reached from a pull of
    // one third. Near 0 the legs return to straight.
    float swing = std::sin(stride_) * 22 * std::min(1.0f, std::abs(pull) * 3);
    if (legA) legA->SetLocalEulerAngles({0, 0, swing});
    if (legB) legB->SetLocalEulerAngles({0, 0, -swing});
}

void GroundStripes::LateUpdate() {
    float travel = ground ? ground->localPosition().z * unitsPerZ : 0;
    for (size_t i = 0; i < stripes.size(); ++i) {
        if (!stripes[i]) continue;
        // Worked out from the ground's total travel each frame, so no error builds up. fmod keeps
        // the sign: travel -100 gives -100 for the first stripe, wrapped to 3860 and then centred
        // to 1880.
        float x = std::fmod(travel + static_cast<float>(i) * spacing, kSpan);
        if (x < 0) x += kSpan;
        stripes[i]->anchoredPosition.x = x - kSpan / 2;
    }
}

void SpeedLabel::LateUpdate() {
    // The plus sign in the format keeps the sign visible for positive values too, like the label's
    // initial text.
    if (game && label) label->text = fmt::format("pull {:+.2f}", game->pullAcc);
}

void Build() {
    GameObject* canvasObject = GameObject::CreateUI("Canvas");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->scaleMode = Canvas::ScaleMode::Expand;
    Transform* c = canvasObject->transform();
    RectTransform* sky = Rect("Sky", c, {0, 0}, {0, 0});
    sky->Stretch();
    Fill(sky, kSky);
    RectTransform* grass = Rect("Grass", c, {0, 0}, {0, 0});
    grass->anchorMin = {0, 0};
    grass->anchorMax = {1, 0.5f};
    // The 400-unit overhang keeps the grass edges out of view, while the top offset counts from
    // the middle of the canvas, holding the horizon at -200 for any window height.
    grass->SetOffsetMin({-400, -400});
    grass->SetOffsetMax({400, kHorizon});
    Fill(grass, kGrass);

    GameObject* ground = GameObject::Create("Ground");  // travels along its own z axis
    auto* stripes = GameObject::CreateUI("Stripes", c)->AddComponent<GroundStripes>();
    stripes->ground = ground->transform();
    for (int i = 0; i < 22; ++i) {
        // 760 tall and centred at -580, so a stripe runs from the horizon at -200 down to -960.
        // Its x stays 0 until GroundStripes places it by its index in the list.
        RectTransform* s =
            Rect("Stripe", stripes->transform(), {0, (kHorizon - 960) / 2}, {60, 960 + kHorizon});
        Fill(s, kStripe);
        stripes->stripes.push_back(s);
    }

    Label("Heading", c, "Rope prototype", {0, 820}, 64, kInk);
    Label("Hint", c, "Tap the left or the right half to pull", {0, 730}, 38, kInk);
    Text* speed = Label("Speed", c, "pull +0.00", {0, 620}, 44, kInk);

    Figure left = BuildFigure(c, "PlayerLeft", -300, 1, kLeft);
    Figure right = BuildFigure(c, "PlayerRight", 300, -1, kRight);
    auto* rope = GameObject::CreateUI("Rope", c)->AddComponent<LineRenderer>();
    rope->width = 12;
    rope->color = kRope;

    GameObject* controller = GameObject::Create("Game2");
    // Game2 receives the animators, hands, rope and ground as plain pointers, so these objects
    // must exist before this point and stay alive as long as it uses them.
    auto* game = controller->AddComponent<Game2>();
    game->playerLeft = left.animator;
    game->playerRight = right.animator;
    game->playerLeftHands = left.hands;
    game->playerRightHands = right.hands;
    game->lineRenderer = rope;
    game->ground = ground->transform();
    auto* label = controller->AddComponent<SpeedLabel>();
    label->game = game;
    label->label = speed;
}

}  // namespace tallowen::RopeScene
