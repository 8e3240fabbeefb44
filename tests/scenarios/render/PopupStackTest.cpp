// Two real popups stacked on the default window: one dim layer under the top one covers the board and
// the lower popup alike, and the top one is clear.
#include "engine/Localization.h"
#include "engine/Screen.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/backends/sdl/RenderFixture.h"
#include "game/framework/PopupManager.h"
#include "game/scenes/PopupTemplates.h"

namespace render_test {
namespace {

TEST(PopupStack, OneDimLayerCoversTheBoardAndTheLowerPopup) {
    Screen::SetSize(540, 960);
    sdl::InstallHeadlessRendering();
    Localization::SetCurrentLanguage("en");
    GameObject* canvas = GameObject::CreateUI("Canvas");
    canvas->AddComponent<Canvas>()->UpdateRect();  // the game's 1080x1920 reference
    GameObject* board = GameObject::CreateUI("Board", canvas->transform());
    board->rectTransform()->Stretch();
    const Color green{0.2f, 0.6f, 0.2f};
    board->AddComponent<Image>()->color = green;
    tallowen::AddPopupService(GameObject::Create("Popups"));
    auto* popups = tallowen::PopupManager::Instance();
    popups->ResetCanvas();
    popups->OpenPopup_HowToPlay();  // tall: shows around the one above it
    popups->OpenPopup_Welcome();
    HeadlessRunner run;
    run.Wait(0.5);

    sdl::Picture p;
    std::string why;
    ASSERT_TRUE(sdl::RenderToPicture(p, &why)) << why;
    auto scaled = [](Color c, float k) { return Color(c.r * k, c.g * k, c.b * k); };
    const Color panel{0.98f, 0.97f, 0.95f}, primary{0.22f, 0.45f, 0.93f};
    const float tolerance = 4.0f / 255;
    EXPECT_TRUE(ColorNear(p, 5, 5, scaled(green, 0.4f), tolerance)) << "board under the one dim layer";
    EXPECT_TRUE(ColorNear(p, 60, 130, scaled(panel, 0.4f), tolerance)) << "lower popup under the same layer";
    EXPECT_TRUE(ColorNear(p, 60, 480, panel, tolerance)) << "upper popup, clear";
    EXPECT_TRUE(ColorNear(p, 160, 360, primary, tolerance)) << "upper popup's OK button";
}

}  // namespace
}  // namespace render_test
