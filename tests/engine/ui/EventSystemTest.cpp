/*
 * Checks which widget receives a press at a screen point. Buttons append their names to a list
 * shared through the fixture, so the list shows both who was pressed and in what order. Presses
 * come either as taps through the runner or straight through EventSystem::PressAt.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTestSupport.h"

using namespace engine;

namespace {
struct Routing : ::testing::Test {
    std::vector<std::string> clicks;
    Button* AddButton(Transform* parent, const char* name, float x, float y, float w, float h) {
        auto* b = uitest::MakeBox(parent, name, x, y, w, h)->AddComponent<Button>();
        // The listener keeps its own copy of the name, so it does not depend on how long the
        // caller's pointer stays valid.
        std::string n = name;
        b->onClick.AddListener([this, n] { clicks.push_back(n); });
        return b;
    }
};
}  // namespace

TEST_F(Routing, TopmostWidgetInDrawingOrderTakesThePress) {
    auto* low = uitest::MakeCanvas("High", 5);  // enabled first, drawn last: higher sortingOrder
    auto* base = uitest::MakeCanvas("Base", 0);
    AddButton(base->transform(), "Under", 0, 0, 200, 200);
    AddButton(base->transform(), "Over", 50, 50, 100, 100);  // later sibling: on top of Under
    AddButton(low->transform(), "Sorted", 0, 0, 60, 60);
    auto* parentButton = AddButton(base->transform(), "Parent", 300, 300, 100, 100);
    uitest::MakeBox(parentButton->transform(), "Child", 300, 300, 50, 50);  // a plain image child
    base->AddComponent<EventSystem>();
    HeadlessRunner run;
    run.Frame();
    // Five taps give four clicks. (100, 100) lies in Under and Over, and the later sibling wins;
    // (10, 150) lies in Under alone; (30, 30) lies in Under and Sorted, and the canvas with order
    // 5 wins; (310, 310) hits Child, which has no button, so Parent takes it; (500, 900) hits
    // nothing.
    for (Vector2 p :
         {Vector2{100, 100}, Vector2{10, 150}, Vector2{30, 30}, Vector2{310, 310}, Vector2{500, 900}})
        run.Tap(p);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Over", "Under", "Sorted", "Parent"}));
}

TEST_F(Routing, GroupsAndTargetsDecideWhatThePointerSees) {
    auto* canvas = uitest::MakeCanvas();
    AddButton(canvas->transform(), "Below", 0, 0, 200, 200);
    auto* glass = GameObject::CreateUI("Glass", canvas->transform());
    AddButton(glass->transform(), "Ghost", 0, 0, 200, 200);
    auto* group = glass->AddComponent<CanvasGroup>();
    canvas->AddComponent<EventSystem>();

    group->blocksRaycasts = false;  // the pointer goes through the whole group
    EXPECT_TRUE(EventSystem::PressAt({10, 10}));
    group->blocksRaycasts = true;
    group->interactable = false;  // seen but refusing: the press is swallowed
    EXPECT_FALSE(EventSystem::PressAt({10, 10}));
    group->interactable = true;
    // With its image no longer a target, Ghost is passed over although its group blocks and is
    // interactable again.
    glass->transform()->Find("Ghost")->gameObject()->GetComponent<Image>()->raycastTarget = false;
    EXPECT_TRUE(EventSystem::PressAt({10, 10}));
    EXPECT_EQ(clicks, (std::vector<std::string>{"Below", "Below"}));
}

TEST_F(Routing, TwoEventSystemsRouteOnePressOnce) {
    auto* canvas = uitest::MakeCanvas();
    AddButton(canvas->transform(), "Only", 0, 0, 100, 100);
    canvas->AddComponent<EventSystem>();
    GameObject::Create("Second")->AddComponent<EventSystem>();
    HeadlessRunner run;
    run.Tap({10, 10});
    // A second entry here would mean that both event systems had handled the same tap.
    EXPECT_EQ(clicks, (std::vector<std::string>{"Only"}));
}
