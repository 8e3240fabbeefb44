// Where RectTransforms land on the screen under a canvas that scales its reference resolution.
#include "engine/Screen.h"
#include "engine/backends/sdl/RenderFixture.h"

namespace render_test {
namespace {

struct LayoutCase {
    const char* what;
    int screenW, screenH;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    sdl::PixelRect want;  // left, top (y down), width, height in target pixels
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.what << " at " << c.screenW << "x" << c.screenH;
}

class LayoutMaths : public RenderTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutMaths, RectangleOnScreen) {
    const LayoutCase& c = GetParam();
    Screen::SetSize(c.screenW, c.screenH);
    Canvas* scaled = MakeCanvas("Scaled", {1080, 1920});
    RectTransform* rt = GameObject::CreateUI("Box", scaled->transform())->rectTransform();
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.anchoredPosition;
    rt->sizeDelta = c.sizeDelta;
    sdl::Renderer* r = sdl::HeadlessRenderer();
    ASSERT_NE(r, nullptr);
    sdl::PixelRect got = r->ScreenRect(*rt);
    EXPECT_NEAR(got.left, c.want.left, 0.01f);
    EXPECT_NEAR(got.top, c.want.top, 0.01f);
    EXPECT_NEAR(got.width, c.want.width, 0.01f);
    EXPECT_NEAR(got.height, c.want.height, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Canvas, LayoutMaths,
    ::testing::Values(
        // 540x960 shows the 1080x1920 reference at half size.
        LayoutCase{
            "top-right corner", 540, 960, {1, 1}, {1, 1}, {1, 1}, {-20, -40}, {200, 100}, {430, 20, 100, 50}},
        LayoutCase{"centred",
                   540,
                   960,
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 0},
                   {400, 200},
                   {170, 430, 200, 100}},
        LayoutCase{"pivot bottom-left",
                   540,
                   960,
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 0},
                   {0, 0},
                   {400, 200},
                   {270, 380, 200, 100}},
        // Stretched over the lower half with offsets: x 10..1070, y 20..930 canvas units.
        LayoutCase{"stretched with offsets",
                   540,
                   960,
                   {0, 0},
                   {1, 0.5f},
                   {0.5f, 0.5f},
                   {0, -5},
                   {-20, -50},
                   {5, 495, 530, 455}},
        // At the reference size one unit is one pixel.
        LayoutCase{"reference size",
                   1080,
                   1920,
                   {1, 1},
                   {1, 1},
                   {1, 1},
                   {-20, -40},
                   {200, 100},
                   {860, 40, 200, 100}},
        // A square window between the two: the scale is the geometric blend of 1000/1080 and 1000/1920.
        LayoutCase{"square window, full stretch",
                   1000,
                   1000,
                   {0, 0},
                   {1, 1},
                   {0.5f, 0.5f},
                   {0, 0},
                   {0, 0},
                   {0, 0, 1000, 1000}}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(RenderTest, NestedRectanglesFollowParentsAndScale) {
    // A panel anchored at the top with a child stretched inside it, its offsets in canvas units.
    Screen::SetSize(540, 960);
    Canvas* scaled = MakeCanvas("Scaled", {1080, 1920});
    RectTransform* panel = GameObject::CreateUI("Panel", scaled->transform())->rectTransform();
    panel->anchorMin = panel->anchorMax = {0.5f, 1};
    panel->pivot = {0.5f, 1};
    panel->anchoredPosition = {0, -100};
    panel->sizeDelta = {800, 400};
    panel->SetLocalScale({0.5f, 0.5f, 1});
    RectTransform* inner = GameObject::CreateUI("Inner", panel)->rectTransform();
    inner->Stretch();
    inner->SetOffsetMin({40, 40});
    inner->SetOffsetMax({-40, -40});
    sdl::PixelRect got = sdl::HeadlessRenderer()->ScreenRect(*inner);
    // Panel: top edge 50 px down, 400x200 px before its own half scale about its top-centre pivot.
    EXPECT_NEAR(got.left, 270 - 100 + 10, 0.01f);
    EXPECT_NEAR(got.top, 50 + 10, 0.01f);
    EXPECT_NEAR(got.width, 200 - 20, 0.01f);
    EXPECT_NEAR(got.height, 100 - 20, 0.01f);
}

// Under a translucent full-screen fill the renderer keeps a picture of what does not move and draws
// what moves over it, darkened as the fill would: frames must come out as if everything were drawn.
TEST_F(RenderTest, WhatLiesUnderADimIsReusedAndStillLooksTheSame) {
    AddImage("Board", {0, 0, 540, 960}, Color(0.2f, 0.6f, 0.2f));
    Image* card = AddImage("Card", {40, 500, 300, 200}, Color(0.9f, 0.8f, 0.3f, 0.7f));
    card->shape = ImageShape::RoundedRectangle;
    card->cornerRadius = 40;
    AddImage("Knot", {380, 100, 120, 120}, Color(0.9f, 0.2f, 0.1f))->shape = ImageShape::Circle;
    Image* mover = AddImage("Mover", {60, 120, 80, 80}, Color(0.1f, 0.3f, 0.9f));
    AddImage("Dim", {0, 0, 540, 960}, Color(0, 0, 0, 0.6f));
    AddImage("Panel", {100, 300, 340, 300}, Color(0.98f, 0.97f, 0.95f));
    auto moveTo = [&](float x) { mover->gameObject()->rectTransform()->anchoredPosition = {x, 120}; };

    // What each position looks like drawn from scratch by a renderer that has kept nothing.
    sdl::Picture fresh[2];
    for (int k = 0; k < 2; ++k) {
        moveTo(k ? 200.0f : 60.0f);
        sdl::ShutdownHeadlessRendering();
        fresh[k] = Render();
    }
    sdl::ShutdownHeadlessRendering();
    for (int frame = 0; frame < 8; ++frame) {
        int k = frame % 2;
        moveTo(k ? 200.0f : 60.0f);
        sdl::Picture p = Render();
        int off = 0;
        for (size_t i = 0; i < p.rgba.size(); ++i)
            off += std::abs(static_cast<int>(p.rgba[i]) - static_cast<int>(fresh[k].rgba[i])) > 2;
        EXPECT_EQ(off, 0) << "frame " << frame;
    }
    // Steady by now: nothing more is made.
    auto before = sdl::HeadlessRenderer()->stats().texturesCreated;
    moveTo(60);
    Render();
    moveTo(200);
    Render();
    EXPECT_EQ(sdl::HeadlessRenderer()->stats().texturesCreated, before);
}

// Round shapes have soft edges: pixels part-way between the shape and the board, and an area true to
// the circle (not the polygon a fan of triangles cuts).
TEST_F(RenderTest, RoundShapesHaveAntiAliasedEdges) {
    AddImage("Board", {0, 0, 540, 960}, Color::White());
    AddImage("Disc", {100, 100, 200, 200}, Color::Black())->shape = ImageShape::Circle;
    sdl::Picture p = Render();
    int partial = 0;
    double ink = 0;
    for (int y = 90; y < 310; ++y)
        for (int x = 90; x < 310; ++x) {
            float v = p.AtScreen(x, y).r;
            ink += 1 - v;
            partial += v > 0.1f && v < 0.9f;
        }
    EXPECT_GT(partial, 200);  // around the whole rim
    EXPECT_NEAR(ink, 3.14159 * 100 * 100, 3.14159 * 100 * 100 * 0.01);
}

}  // namespace
}  // namespace render_test
