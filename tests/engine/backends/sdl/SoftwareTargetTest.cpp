// Headless frames of small scenes, read back and checked at chosen pixels.
#include <filesystem>
#include <fstream>

#include "engine/Application.h"
#include "engine/Texture.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/backends/sdl/RenderFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/RawImage.h"

namespace render_test {
namespace {

// Builds small scenes on a 540x960 canvas, renders them headless and compares chosen pixels with
// the expected colours. Rectangles are given as x, y, width and height with y growing upwards, and
// pixels are looked up in the same coordinates. The Screenshot fixture lays a green background
// first, so a pixel of that green means nothing was drawn there. Sample points sit a little away
// from edges, where anti-aliasing would blend two colours.
const Color kBackground{0.2f, 0.6f, 0.2f};
const Color kRed{1, 0, 0}, kBlue{0, 0, 1}, kWhite{1, 1, 1}, kBlack{0, 0, 0}, kYellow{1, 1, 0};

class Screenshot : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Added before anything a test creates on this canvas, so as the earliest sibling it lies
        // under all of it. None of its channels is 0 or 1, which keeps it distinct from the pure
        // colours used for shapes.
        AddImage("Background", {0, 0, 540, 960}, kBackground);
    }
};

TEST_F(Screenshot, ShapesAndFillsLandWhereTheirRectanglesAre) {
    AddImage("Red", {20, 20, 100, 50}, kRed);
    Image* circle = AddImage("Circle", {200, 100, 100, 100}, kBlue);
    circle->shape = ImageShape::Circle;
    Image* ring = AddImage("Ring", {350, 100, 100, 100}, kWhite);
    ring->shape = ImageShape::Ring;
    // With an outer radius of 50 the band runs from 40 to 50 units from the centre (400, 150): y
    // 104 is 46 away and white, y 115 is 35 away and in the hole.
    ring->ringThickness = 10;
    Image* rounded = AddImage("Rounded", {20, 300, 200, 100}, kYellow);
    rounded->shape = ImageShape::RoundedRectangle;
    // The lower-left arc is centred on (50, 330). Pixel (22, 302) is about 39.6 units from it,
    // beyond the radius of 30, so the background shows.
    rounded->cornerRadius = 30;
    Image* half = AddImage("Half", {300, 300, 200, 40}, kRed);
    half->type = Image::Type::Filled;
    // Half of 200 units fills x 300 to 400, which is why 398 and 402 are sampled.
    half->fillAmount = 0.5f;
    Image* fromTop = AddImage("FromTop", {300, 400, 40, 200}, kBlue);
    fromTop->type = Image::Type::Filled;
    fromTop->fillMethod = Image::FillMethod::Vertical;
    // Origin 1 makes a vertical fill start at the top: a quarter of 200 units covers y 550 to 600
    // and leaves the rest empty.
    fromTop->fillOrigin = 1;
    fromTop->fillAmount = 0.25f;
    Image* radial = AddImage("Radial", {100, 600, 200, 200}, kWhite);
    radial->type = Image::Type::Filled;
    radial->fillMethod = Image::FillMethod::Radial360;
    radial->fillAmount = 0.25f;  // from the top, clockwise: the top-right quarter

    sdl::Picture p = Render();
    ASSERT_EQ(p.width, 540);
    ASSERT_EQ(p.height, 960);
    // Rectangle: inside and just outside each edge.
    EXPECT_TRUE(ColorNear(p, 21, 21, kRed));
    EXPECT_TRUE(ColorNear(p, 118, 68, kRed));
    EXPECT_TRUE(ColorNear(p, 121, 40, kBackground));
    EXPECT_TRUE(ColorNear(p, 60, 71, kBackground));
    // Circle: centre and the bounding box's corner.
    EXPECT_TRUE(ColorNear(p, 250, 150, kBlue));
    // About 66 units from the centre, outside the radius of 50 though inside the bounding box, so
    // a plain rectangle would fail here.
    EXPECT_TRUE(ColorNear(p, 203, 103, kBackground));
    EXPECT_TRUE(ColorNear(p, 250, 197, kBlue));
    // Ring: a hole in the middle, the band near the edge.
    EXPECT_TRUE(ColorNear(p, 400, 150, kBackground));
    EXPECT_TRUE(ColorNear(p, 400, 104, kWhite));
    EXPECT_TRUE(ColorNear(p, 400, 115, kBackground));
    // Rounded rectangle: corners cut, edges' middles kept.
    EXPECT_TRUE(ColorNear(p, 22, 302, kBackground));
    EXPECT_TRUE(ColorNear(p, 21, 350, kYellow));
    EXPECT_TRUE(ColorNear(p, 120, 398, kYellow));
    // Horizontal fill at a half, from the left.
    EXPECT_TRUE(ColorNear(p, 350, 320, kRed));
    EXPECT_TRUE(ColorNear(p, 398, 320, kRed));
    EXPECT_TRUE(ColorNear(p, 402, 320, kBackground));
    EXPECT_TRUE(ColorNear(p, 450, 320, kBackground));
    // Vertical fill at a quarter, from the top.
    EXPECT_TRUE(ColorNear(p, 320, 590, kBlue));
    EXPECT_TRUE(ColorNear(p, 320, 552, kBlue));
    EXPECT_TRUE(ColorNear(p, 320, 548, kBackground));
    EXPECT_TRUE(ColorNear(p, 320, 450, kBackground));
    // Radial: only the top-right quarter.
    EXPECT_TRUE(ColorNear(p, 250, 750, kWhite));
    EXPECT_TRUE(ColorNear(p, 150, 750, kBackground));
    EXPECT_TRUE(ColorNear(p, 150, 650, kBackground));
    EXPECT_TRUE(ColorNear(p, 250, 650, kBackground));
}

// Renders one image again after each change, so every pass also checks that a new amount or
// direction reaches the next frame. The four sample points lie 50 units across and 50 up or down
// from the centre (200, 200), one in the middle of each quarter.
TEST_F(Screenshot, RadialFillFollowsAmountAndDirection) {
    Image* radial = AddImage("Radial", {100, 100, 200, 200}, kWhite);
    radial->type = Image::Type::Filled;
    radial->fillMethod = Image::FillMethod::Radial360;
    struct Case {
        float amount;
        bool clockwise;
        bool topRight, bottomRight, bottomLeft, topLeft;  // quarters that show
    };
    // The sweep starts at the top: 0.75 clockwise is 270 degrees and misses only the top-left
    // quarter, while 0.25 anticlockwise shows only that one. Amounts 1 and 0 cover the full and
    // empty ends.
    for (Case c : {Case{0.75f, true, true, true, true, false}, Case{0.25f, false, false, false, false, true},
                   Case{1, true, true, true, true, true}, Case{0, true, false, false, false, false}}) {
        radial->fillAmount = c.amount;
        radial->fillClockwise = c.clockwise;
        sdl::Picture p = Render();
        SCOPED_TRACE(::testing::Message()
                     << "amount " << c.amount << (c.clockwise ? " clockwise" : " anticlockwise"));
        EXPECT_TRUE(ColorNear(p, 250, 250, c.topRight ? kWhite : kBackground));
        EXPECT_TRUE(ColorNear(p, 250, 150, c.bottomRight ? kWhite : kBackground));
        EXPECT_TRUE(ColorNear(p, 150, 150, c.bottomLeft ? kWhite : kBackground));
        EXPECT_TRUE(ColorNear(p, 150, 250, c.topLeft ? kWhite : kBackground));
    }
}

TEST_F(Screenshot, DrawOrderFollowsHierarchyAndSortingOrder) {
    // Children draw over their parent and later siblings over earlier ones.
    Image* parent = AddImage("Parent", {0, 0, 100, 100}, kRed);
    AddImage("Child", {25, 25, 50, 50}, kBlue, parent->transform());
    AddImage("Later", {50, 50, 100, 100}, kYellow);
    // A canvas enabled first but sorted higher draws over one enabled later with a lower order.
    Canvas* top = MakeCanvas("Top", {540, 960}, 5);
    // Created after Top, so going by creation order alone its black box would cover the white one
    // at (350, 350).
    Canvas* bottom = MakeCanvas("Bottom", {540, 960}, -1);
    Place("TopBox", top->transform(), {300, 300, 100, 100})->gameObject()->AddComponent<Image>()->color =
        kWhite;
    Place("BottomBox", bottom->transform(), {300, 300, 200, 200})
        ->gameObject()
        ->AddComponent<Image>()
        ->color = kBlack;

    sdl::Picture p = Render();
    EXPECT_TRUE(ColorNear(p, 10, 10, kRed));
    EXPECT_TRUE(ColorNear(p, 40, 40, kBlue));
    // This point lies inside Parent, Child and Later alike, so it shows the last sibling winning
    // over both the parent and its child.
    EXPECT_TRUE(ColorNear(p, 60, 60, kYellow));
    EXPECT_TRUE(ColorNear(p, 350, 350, kWhite));
    EXPECT_TRUE(ColorNear(p, 450, 450, kBackground));  // the lowest order goes under "Canvas" (order 0)
}

TEST_F(Screenshot, HiddenThingsAndGroupAlpha) {
    Image* off = AddImage("Inactive", {0, 0, 100, 100}, kRed);
    off->gameObject()->SetActive(false);
    Image* disabled = AddImage("Disabled", {100, 0, 100, 100}, kRed);
    disabled->SetEnabled(false);
    Image* parent = AddImage("InactiveParent", {200, 0, 100, 100}, kRed);
    // Active and enabled itself; only the inactive parent keeps it from being drawn.
    AddImage("ChildOfInactive", {0, 0, 50, 50}, kBlue, parent->transform());
    parent->gameObject()->SetActive(false);
    RectTransform* faded = Place("Faded", canvas->transform(), {0, 200, 100, 100});
    // The group sits on an object with no image of its own, so the fade has to reach the white
    // child. Halfway from the background to white is (0.6, 0.8, 0.6), checked with a slightly
    // wider tolerance for rounding in the blend.
    faded->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    AddImage("White", {0, 0, 100, 100}, kWhite, faded);
    RectTransform* gone = Place("Gone", canvas->transform(), {200, 200, 100, 100});
    gone->gameObject()->AddComponent<CanvasGroup>()->alpha = 0;
    AddImage("Hidden", {0, 0, 100, 100}, kWhite, gone);

    sdl::Picture p = Render();
    EXPECT_TRUE(ColorNear(p, 50, 50, kBackground));
    EXPECT_TRUE(ColorNear(p, 150, 50, kBackground));
    EXPECT_TRUE(ColorNear(p, 225, 25, kBackground));
    EXPECT_TRUE(ColorNear(p, 50, 250, Color::Lerp(kBackground, kWhite, 0.5f), 4.0f / 255));
    EXPECT_TRUE(ColorNear(p, 250, 250, kBackground));
}

TEST_F(Screenshot, TexturesRotationAndLines) {
    // A 2x2 picture, row 0 at the top: red, blue over yellow, white.
    auto tex = std::make_shared<Texture2D>(2, 2);
    // Texture rows count down from the top while screen y counts up, so texel (0, 0) is looked for
    // at (25, 75). Each texel covers 50x50 units and is sampled at its middle, where filtering
    // does not mix in its neighbours.
    tex->SetPixel(0, 0, kRed);
    tex->SetPixel(1, 0, kBlue);
    tex->SetPixel(0, 1, kYellow);
    tex->SetPixel(1, 1, kWhite);
    auto* raw = Place("Raw", canvas->transform(), {0, 0, 100, 100})->gameObject()->AddComponent<RawImage>();
    raw->texture = tex;
    // Rotated a quarter turn about its centre, a tall bar lies flat.
    Image* bar = AddImage("Bar", {300, 100, 20, 200}, kBlack);
    // Moving the pivot to the centre changes which point anchoredPosition places, so the next line
    // gives the centre of the original rectangle, (310, 200). After the turn the bar covers x 210
    // to 410 and y 190 to 210.
    bar->gameObject()->rectTransform()->pivot = {0.5f, 0.5f};
    bar->gameObject()->rectTransform()->anchoredPosition = {310, 200};
    bar->transform()->SetLocalEulerAngles({0, 0, 90});
    auto* line =
        Place("Line", canvas->transform(), {0, 500, 10, 10})->gameObject()->AddComponent<LineRenderer>();
    // Points are relative to the line's own object, so this runs from (0, 500) to (400, 500), well
    // past its 10x10 rectangle. A width of 6 covers y 497 to 503.
    line->positions = {{0, 0, 0}, {400, 0, 0}};
    line->width = 6;
    line->color = kRed;

    sdl::Picture p = Render();
    EXPECT_TRUE(ColorNear(p, 25, 75, kRed));
    EXPECT_TRUE(ColorNear(p, 75, 75, kBlue));
    EXPECT_TRUE(ColorNear(p, 25, 25, kYellow));
    EXPECT_TRUE(ColorNear(p, 75, 25, kWhite));
    EXPECT_TRUE(ColorNear(p, 220, 200, kBlack));
    // Inside the upright bar but outside the turned one, so it fails if the rotation is ignored.
    EXPECT_TRUE(ColorNear(p, 310, 260, kBackground));
    EXPECT_TRUE(ColorNear(p, 200, 500, kRed));
    EXPECT_TRUE(ColorNear(p, 200, 510, kBackground));

    // A changed picture is sent again on the next frame.
    tex->SetPixel(0, 0, kBlack);
    EXPECT_TRUE(ColorNear(Render(), 25, 75, kBlack));
}

TEST_F(Screenshot, ScriptScreenshotWritesAPng) {
    std::string file = Application::dataFolder() + "/shot.png";
    HeadlessRunner runner;
    auto result = runner.RunScript("frames 2\nscreenshot " + file + "\n", std::cout);
    EXPECT_EQ(result.exitCode, 0);
    std::ifstream in(file, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // The first byte of a PNG signature is not text; the three letters follow it.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");

    std::string why;
    // The missing directories are not created for the caller: saving returns false and puts the
    // reason in why.
    EXPECT_FALSE(sdl::SaveScreenshot(Application::dataFolder() + "/no/such/dir/shot.png", &why));
    EXPECT_NE(why.find("cannot write"), std::string::npos) << why;
}

}  // namespace
}  // namespace render_test
