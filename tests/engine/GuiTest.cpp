// The immediate-mode GUI pass: a button clicks on a press and release inside it, by pointer or by a
// script, the background tint reaches its plate, and a control not drawn again is gone.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Gui.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/ui/Image.h"

using namespace engine;

namespace {
class TwoButtons : public Component {
public:
    bool showSecond = true;
    int firstClicks = 0, secondClicks = 0;
    void OnGUI() override {
        GUI::backgroundColor = {1, 0, 0, 1};
        if (GUI::Button({10, 10, 200, 100}, "First")) ++firstClicks;  // top-left corner of the screen
        GUI::backgroundColor = {0, 0, 1, 1};
        if (showSecond && GUI::Button({10, 200, 200, 100}, "Second")) ++secondClicks;
    }
};
}  // namespace

TEST(Gui, PointerAndScriptClicksReachTheButtonUnderThem) {
    HeadlessRunner runner;
    auto* panel = GameObject::Create("Panel")->AddComponent<TwoButtons>();
    runner.Frame();
    // y grows upwards on screen: 960 - 60 is the middle of the first button.
    runner.Tap({100, 900});
    runner.Frames(2);
    EXPECT_EQ(panel->firstClicks, 1);
    EXPECT_EQ(panel->secondClicks, 0);
    runner.Tap({400, 900});  // beside it
    runner.Frames(2);
    EXPECT_EQ(panel->firstClicks, 1);
    ASSERT_TRUE(runner.Click("GUI/Second"));
    runner.Frame();
    EXPECT_EQ(panel->secondClicks, 1);
    runner.Frame();
    EXPECT_EQ(panel->secondClicks, 1);  // once
}

TEST(Gui, TintsFollowTheColourSetBeforeEachControlAndUndrawnControlsGo) {
    HeadlessRunner runner;
    auto* panel = GameObject::Create("Panel")->AddComponent<TwoButtons>();
    runner.Frame();
    Color first = GameObject::Find("GUI/First")->GetComponent<Image>()->color;
    Color second = GameObject::Find("GUI/Second")->GetComponent<Image>()->color;
    EXPECT_GT(first.r, 0);
    EXPECT_EQ(first.b, 0);
    EXPECT_EQ(second.r, 0);
    EXPECT_GT(second.b, 0);
    panel->showSecond = false;
    runner.Frame();
    EXPECT_EQ(GameObject::Find("GUI/Second"), nullptr);
    std::string why;
    EXPECT_FALSE(runner.Click("GUI/Second", &why));
    panel->SetEnabled(false);
    runner.Frame();
    EXPECT_EQ(GameObject::Find("GUI/First"), nullptr);
}
