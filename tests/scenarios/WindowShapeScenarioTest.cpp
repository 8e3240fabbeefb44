// The portrait layout in windows of other shapes: every button of the menu, the first-launch popups
// and the language list stand whole on screen, and a tap on a button's middle reaches that button.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "tests/scenarios/GameSceneFixture.h"

using namespace tallowen;
using tallowen::test::GameSceneFixture;

namespace {
struct Window {
    const char* name;
    int width, height;
};
void PrintTo(const Window& w, std::ostream* os) {
    *os << w.name;
}

struct WindowShape : GameSceneFixture, ::testing::WithParamInterface<Window> {
    void SetUp() override {
        GameSceneFixture::SetUp();
        Screen::SetSize(GetParam().width, GetParam().height);
    }

    static RectTransform* RectAt(const std::string& path) {
        GameObject* go = GameObject::Find(path);
        return go ? go->rectTransform() : nullptr;
    }

    // The rectangle lies inside the window, and at the size the canvas scale gives it.
    void ExpectWhollyOnScreen(const std::string& path) {
        SCOPED_TRACE(path);
        RectTransform* rt = RectAt(path);
        ASSERT_NE(rt, nullptr);
        Vector3 c[4];
        rt->GetWorldCorners(c);
        const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
        EXPECT_GE(c[0].x, -0.5f);
        EXPECT_GE(c[0].y, -0.5f);
        EXPECT_LE(c[2].x, w + 0.5f);
        EXPECT_LE(c[2].y, h + 0.5f);
        const float scale = game->transform()->lossyScale().x;
        EXPECT_NEAR(c[1].y - c[0].y, rt->rect().height * scale, 0.5f);
    }

    // A tap on the middle of the button's face lands on the button itself.
    void ExpectTapReaches(const std::string& buttonPath) {
        SCOPED_TRACE(buttonPath);
        RectTransform* face = RectAt(buttonPath + "/Face");
        ASSERT_NE(face, nullptr);
        Vector3 c[4];
        face->GetWorldCorners(c);
        Vector2 middle{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
        engine::Selectable* hit = engine::EventSystem::WidgetAt(middle);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->gameObject(), GameObject::Find(buttonPath));
    }

    Vector2 Middle(const std::string& path) {
        Vector3 c[4];
        RectAt(path)->GetWorldCorners(c);
        return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    }
};

const char* kFullView[] = {"Play", "Customize", "Settings", "HowToPlay", "Info", "Quit"};
const char* kPlayView[] = {"TwoPlayers", "VsBot", "OnlineHost", "OnlineJoin", "Back"};
}  // namespace

TEST_P(WindowShape, EveryMenuButtonIsOnScreenAndTakesItsTap) {
    LaunchWelcomed();
    runner.Frame();
    for (const char* part : {"Title", "Tagline", "KnotA", "KnotB"})
        ExpectWhollyOnScreen(std::string("Canvas/Menu/") + part);
    for (const char* name : kFullView) {
        ExpectWhollyOnScreen(std::string("Canvas/Menu/") + name);
        ExpectTapReaches(std::string("Canvas/Menu/") + name);
    }
    // Into the play view and out again by taps alone: its Back button is no dead end.
    runner.Tap(Middle("Canvas/Menu/Play"));
    runner.Frame();
    ASSERT_TRUE(Shown("Canvas/Menu/Back"));
    for (const char* name : kPlayView) {
        ExpectWhollyOnScreen(std::string("Canvas/Menu/") + name);
        ExpectTapReaches(std::string("Canvas/Menu/") + name);
    }
    runner.Tap(Middle("Canvas/Menu/Back"));
    runner.Frame();
    EXPECT_TRUE(Shown("Canvas/Menu/Play"));
}

TEST_P(WindowShape, FirstLaunchPopupsAndTheLanguageListFit) {
    Launch();
    runner.Wait(0.5);  // both popups have finished opening
    for (const char* path : {"Canvas/WelcomePopup", "Canvas/WelcomePopup/OkButton", "Canvas/HowToPlayPopup",
                             "Canvas/HowToPlayPopup/OkButton"})
        ExpectWhollyOnScreen(path);
    Click("Canvas/WelcomePopup/OkButton");
    Click("Canvas/HowToPlayPopup/OkButton");
    runner.Wait(0.5);

    Click("Canvas/Menu/Settings");
    runner.Wait(0.5);
    ExpectWhollyOnScreen("Canvas/SettingsPopup");
    Click("Canvas/SettingsPopup/Content/DropdownLocalization");
    runner.Frame();
    GameObject* list = GameObject::Find("Canvas/Dropdown List");
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->transform()->childCount(), 1);
    for (int i = 0; i < list->transform()->childCount(); ++i)
        ExpectWhollyOnScreen("Canvas/Dropdown List/Item " + std::to_string(i));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowShape,
    ::testing::Values(Window{"Landscape1280x720", 1280, 720}, Window{"Landscape1920x1080", 1920, 1080},
                      Window{"Squat320x480", 320, 480}, Window{"Tall720x1600", 720, 1600},
                      Window{"Reference540x960", 540, 960}),
    [](const ::testing::TestParamInfo<Window>& info) { return std::string(info.param.name); });
