/*
 * Checks that a switch flips on its button's click before later listeners see it, that SetToggle
 * changes it silently, and that it stops reacting once disabled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiTestSupport.h"
#include "engine/ui/kit/Switch.h"

using namespace engine;

TEST(Switch, FlipsBeforeLaterListenersAndSetToggleCallsNone) {
    auto* canvas = uitest::MakeCanvas();
    auto* go = GameObject::CreateUI("Toggle", canvas->transform());
    go->SetActive(false);
    auto* button = go->AddComponent<Button>();
    auto* sw = go->AddComponent<Switch>();
    sw->isOn = false;
    go->SetActive(true);  // the switch connects itself here
    std::vector<bool> seen;
    // Registered after activation, hence behind the switch's own listener.
    button->onClick.AddListener([&] { seen.push_back(sw->isOn); });
    sw->SetToggle(true);
    EXPECT_TRUE(seen.empty());
    HeadlessRunner run;
    run.Click("Canvas/Toggle");
    run.Click("Canvas/Toggle");
    // From on, the first click gives false and the second true.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    // Disabled, it stops listening: clicks no longer flip it.
    sw->SetEnabled(false);
    button->Press();
    EXPECT_TRUE(sw->isOn);
}
