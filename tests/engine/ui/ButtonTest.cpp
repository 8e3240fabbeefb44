/*
 * Presses one button by its hierarchy path and by direct call while its own interactable flag,
 * then a CanvasGroup on its parent, is switched, and counts how often onClick runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTestSupport.h"

using namespace engine;

TEST(Button, ClickRespectsInteractableAndCanvasGroups) {
    auto* canvas = uitest::MakeCanvas();
    auto* group = GameObject::CreateUI("Group", canvas->transform());
    auto* go = uitest::MakeBox(group->transform(), "B", 0, 0, 100, 100);
    auto* b = go->AddComponent<Button>();
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    HeadlessRunner run;
    EXPECT_TRUE(run.Click("Canvas/Group/B"));
    b->interactable = false;
    EXPECT_FALSE(run.Click("Canvas/Group/B"));
    b->interactable = true;
    auto* cg = group->AddComponent<CanvasGroup>();
    cg->interactable = false;
    EXPECT_FALSE(b->Press());
    cg->SetEnabled(false);  // a disabled group says nothing
    EXPECT_TRUE(b->Press());
    // Two of the four attempts were accepted, the first click and the last press; a refused one
    // returns false and does not reach onClick.
    EXPECT_EQ(clicks, 2);
}
