/*
 * Follows popups from opening to destruction: their place among the canvas's children, the dim
 * background behind them, and the timing of their animations. The fixture supplies a canvas and a
 * runner, and MakePopup builds a closed popup that a test then opens. The runner moves time on, so
 * the lengths of the waits decide which stage of an animation is observed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Time.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTestSupport.h"
#include "engine/ui/kit/KitButton.h"
#include "engine/ui/kit/Popup.h"

using namespace engine;

namespace {

struct PopupKit : ::testing::Test {
    GameObject* canvas = uitest::MakeCanvas();
    HeadlessRunner run;
    GameObject* MakePopup(const char* name) {
        auto* p = uitest::MakeBox(canvas->transform(), name, 170, 380, 200, 200);
        p->AddComponent<Popup>();
        uitest::MakeBox(p->transform(), "Ok", 170, 380, 100, 100)->AddComponent<KitButton>();
        // Must come after Ok is placed, because MakeBox divides by the parent's scale.
        p->transform()->SetLocalScale({0, 0, 0});
        return p;
    }
    // Names in sibling order, leaving out objects already marked for destruction.
    std::vector<std::string> Children() const {
        std::vector<std::string> out;
        for (auto& c : canvas->children())
            if (!c->destroyPending()) out.push_back(c->name());
        return out;
    }
};
}  // namespace

TEST_F(PopupKit, OpensOverItsOwnBackgroundAndStacks) {
    GameObject* first = MakePopup("First");
    first->GetComponent<Popup>()->Open();
    GameObject* second = MakePopup("Second");
    second->GetComponent<Popup>()->Open();
    // Opening puts a background directly before its own popup, so the second background lies above
    // the first popup.
    EXPECT_EQ(Children(),
              (std::vector<std::string>{"PopupBackground", "First", "PopupBackground", "Second"}));
    run.Wait(0.5);
    EXPECT_EQ(first->transform()->localScale(), Vector3::One());
    EXPECT_FLOAT_EQ(second->GetComponent<Popup>()->background()->GetComponent<Image>()->color.a, 0.6f);
    // The upper background covers the screen and catches presses meant for the lower popup.
    canvas->AddComponent<EventSystem>();
    // (5, 5) is outside both popups, which start at (170, 380), so a background must answer, and
    // it is the upper one.
    EXPECT_EQ(EventSystem::RaycastTopmost({5, 5})->gameObject(), second->GetComponent<Popup>()->background());
}

TEST_F(PopupKit, StackedPopupsShareOneDimLayer) {
    auto dim = [](GameObject* p) {
        return p->GetComponent<Popup>()->background()->GetComponent<Image>()->color.a;
    };
    GameObject* first = MakePopup("First");
    first->GetComponent<Popup>()->Open();
    run.Wait(0.5);
    GameObject* second = MakePopup("Second");
    second->GetComponent<Popup>()->Open();
    // A single frame is enough for the dim to change hands; the wait after it shows that the
    // values then stay put.
    run.Frame();
    // At once, not after the second one's fade: the screen never goes lighter or darker.
    EXPECT_FLOAT_EQ(dim(first), 0);
    EXPECT_FLOAT_EQ(dim(second), 0.6f);
    run.Wait(0.5);
    EXPECT_FLOAT_EQ(dim(first), 0);
    EXPECT_FLOAT_EQ(dim(second), 0.6f);

    // Closing the upper one hands the dim back to the lower one while it scales out.
    second->GetComponent<Popup>()->Close();
    run.Frame();
    EXPECT_FLOAT_EQ(dim(first), 0.6f);
    EXPECT_FLOAT_EQ(dim(second), 0);
    run.Wait(0.5);
    EXPECT_FLOAT_EQ(dim(first), 0.6f);

    // The last one fades its own dim out as before.
    first->GetComponent<Popup>()->Close();
    // Long enough for the fade to have begun, too short for it to finish, so the alpha lies
    // strictly between 0.6 and 0.
    run.Wait(0.1);
    float fading = dim(first);
    EXPECT_GT(fading, 0);
    EXPECT_LT(fading, 0.6f);
}

TEST_F(PopupKit, ClosingIgnoresClicksThenDestroysBothAfterTheDelay) {
    GameObject* p = MakePopup("P");
    auto* popup = p->GetComponent<Popup>();
    popup->Open();
    run.Wait(0.3);
    // These references turn false once their objects are destroyed, so they can still be tested
    // after the delay.
    Ref<GameObject> self(p), bg(popup->background());
    int clicks = 0;
    p->transform()->Find("Ok")->gameObject()->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    ASSERT_TRUE(run.Click("Canvas/P/Ok"));
    popup->Close();
    // The button is still there but refuses as soon as Close has been called, which keeps the
    // count at 1.
    EXPECT_FALSE(run.Click("Canvas/P/Ok"));
    popup->Close();  // twice is harmless
    // The waits bracket the delay: popup and background exist 0.2 seconds after closing and are
    // gone by 0.35.
    run.Wait(0.2);
    EXPECT_TRUE(self && bg) << "still there during the delay";
    run.Wait(0.15);
    EXPECT_FALSE(self);
    EXPECT_FALSE(bg);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PopupKit, AnimatesOnRealTimeAndTakesItsBackgroundWhenDestroyed) {
    // With game time stopped, the popup can reach full scale only if it animates on unscaled time.
    Time::SetTimeScale(0);
    GameObject* p = MakePopup("P");
    auto* popup = p->GetComponent<Popup>();
    popup->Open();
    run.Wait(0.5);
    EXPECT_EQ(p->transform()->localScale(), Vector3::One());
    Ref<GameObject> bg(popup->background());
    // Destroyed directly, without Close, so there is no closing delay and one frame removes the
    // background too.
    Object::Destroy(p);
    run.Frame();
    EXPECT_FALSE(bg);
}
