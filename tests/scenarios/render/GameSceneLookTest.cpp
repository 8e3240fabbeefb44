// The game scene as a player sees it, rendered headless at the default window.
#include <cmath>

#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/backends/sdl/RenderFixture.h"
#include "game/duel/TextWobble.h"
#include "tests/scenarios/GameSceneFixture.h"

namespace render_test {
namespace {

struct GameSceneLook : tallowen::test::GameSceneFixture {
    void SetUp() override {
        GameSceneFixture::SetUp();
        sdl::InstallHeadlessRendering();
    }
    static sdl::Picture Frame() {
        sdl::Picture p;
        std::string why;
        EXPECT_TRUE(sdl::RenderToPicture(p, &why)) << why;
        return p;
    }
};

int DifferingPixels(const sdl::Picture& a, const sdl::Picture& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4)
        for (size_t k = 0; k < 3; ++k)
            if (std::abs(a.rgba[i + k] - b.rgba[i + k]) > 2) {
                ++n;
                break;
            }
    return n;
}

TEST_F(GameSceneLook, TheMenuAfterAMatchShowsNothingOfTheBoard) {
    LaunchWelcomed();
    // The title's wobble is the one thing on the menu that moves by itself: still it to compare.
    for (const char* title : {"Canvas/Menu/Title", "Canvas/Menu/TitleShadow"})
        engine::GameObject::Find(title)->GetComponent<tallowen::CharacterWobble>()->SetEnabled(false);
    runner.Wait(0.5);
    const sdl::Picture before = Frame();
    PlayTwoPlayerMatch();
    Click("ReviewCard/Card/NotNow");  // the store's card after the first match
    Click("Canvas/ResultPopup/Menu");
    runner.Wait(1);
    // The lines, the Divider and both figures are still up behind the menu; none of them may show.
    EXPECT_EQ(DifferingPixels(before, Frame()), 0);
}

TEST_F(GameSceneLook, TheWelcomeSitsOnTheHowToPlayPanelWithNoSliversBesideIt) {
    Launch();
    runner.Wait(0.5);  // both popups have finished opening, the welcome over the how-to-play
    const sdl::Picture p = Frame();
    Vector3 c[4];
    GameObject::Find("Canvas/WelcomePopup")->rectTransform()->GetWorldCorners(c);
    const int left = static_cast<int>(std::floor(c[0].x)), right = static_cast<int>(std::ceil(c[2].x));
    const int bottom = static_cast<int>(std::floor(c[0].y)), top = static_cast<int>(std::ceil(c[2].y));
    // Beside the upper panel, a few pixels out, lies the lower panel under one dim layer, and the
    // same inside the upper panel's rounded corners: one even colour, no board showing in strips.
    // (Above and below it the lower panel's own drawing shows, as it should.)
    const Color around = p.AtScreen(left - 3, (bottom + top) / 2);
    EXPECT_TRUE(ColorNear(p, left + 2, top - 2, around)) << "inside the top-left corner's curve";
    EXPECT_TRUE(ColorNear(p, right - 3, bottom + 2, around)) << "inside the bottom-right corner's curve";
    for (int y = bottom - 3; y <= top + 3; y += 7) {
        EXPECT_TRUE(ColorNear(p, left - 3, y, around)) << "left, y " << y;
        EXPECT_TRUE(ColorNear(p, right + 3, y, around)) << "right, y " << y;
    }
}

}  // namespace
}  // namespace render_test
