// The game scene as a player sees it, rendered headless at the default window.
#include "engine/backends/sdl/RenderFixture.h"
#include "engine/backends/headless/HeadlessRunner.h"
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
    Click("Canvas/ResultPopup/Menu");
    runner.Wait(1);
    // The lines, the Divider and both figures are still up behind the menu; none of them may show.
    EXPECT_EQ(DifferingPixels(before, Frame()), 0);
}

}  // namespace
}  // namespace render_test
