/*
 * Exercises the widgets one by one, from the listener list they report through to buttons,
 * sliders, dropdowns, text fields and switches. A typical test builds a canvas, puts a widget on
 * it, attaches a listener that records into a local variable, and then acts on the widget. Actions
 * come from direct calls, from clicks by hierarchy path, or from taps and keys sent through a
 * HeadlessRunner. Comparing the whole record at the end catches missing, extra and misordered
 * notifications alike.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonSoundPlayer.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Listeners.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiTestSupport.h"
#include "engine/ui/kit/KitButton.h"
#include "engine/ui/kit/Switch.h"

using namespace engine;

TEST(Listeners, ListenerRemovedDuringRaiseIsSkippedAndSelfRemovalIsSafe) {
    Listeners<int> l;
    std::vector<std::string> calls;
    // Declared ahead of the listener because it captures both ids by reference: second gets its
    // real value only after the first listener has been added, but before Invoke reads it.
    Listeners<int>::Id second = 0, first = 0;
    first = l.AddListener([&](int v) {
        calls.push_back("first " + std::to_string(v));
        l.RemoveListener(first);
        l.RemoveListener(second);
    });
    second = l.AddListener([&](int) { calls.push_back("second"); });
    l.AddListener([&](int) { calls.push_back("third"); });
    // Removal takes effect within the running call: second is skipped although it was registered
    // when the call began, and third still gets its turn.
    l.Invoke(7);
    l.Invoke(8);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 7", "third", "third"}));
}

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
    // The button's own flag is true again, so this refusal comes from the group on its parent.
    EXPECT_FALSE(b->Press());
    cg->SetEnabled(false);  // a disabled group says nothing
    EXPECT_TRUE(b->Press());
    // The accepted attempts are the first click and the last press.
    EXPECT_EQ(clicks, 2);
}

namespace {
// Stands in for the sound component and writes to a log instead of playing anything. The log
// pointer must be set before the first press, because it is used without a null check.
class FakeSounds : public ButtonSoundPlayer {
public:
    std::vector<std::string>* log = nullptr;
    void PlayPressedSound() override { log->push_back("sound"); }
    void PlayRolloverSound() override {}
};
}  // namespace

TEST(KitButton, PlaysThePressSoundOnItsOwnObjectBeforeListeners) {
    auto* canvas = uitest::MakeCanvas();
    auto* go = uitest::MakeBox(canvas->transform(), "K", 0, 0, 10, 10);
    std::vector<std::string> log;
    // The sound and the click listener write to the same log, so their order can be compared.
    go->AddComponent<FakeSounds>()->log = &log;
    auto* k = go->AddComponent<KitButton>();
    k->onClick.AddListener([&] { log.push_back("click"); });
    EXPECT_TRUE(k->Press());
    k->interactable = false;
    k->Press();  // refused: no sound either
    EXPECT_EQ(log, (std::vector<std::string>{"sound", "click"}));
}

TEST(Slider, WholeNumbersClampAndNotifyOnlyOnChange) {
    auto* canvas = uitest::MakeCanvas();
    auto* go = uitest::MakeBox(canvas->transform(), "Slider", 100, 100, 200, 20);
    auto* s = go->AddComponent<Slider>();
    s->minValue = 0;
    s->maxValue = 2;
    s->wholeNumbers = true;
    std::vector<float> heard;
    s->onValueChanged.AddListener([&](float v) { heard.push_back(v); });
    s->SetValue(0);     // already 0: silent
    s->SetValue(1.4f);  // rounds to 1
    s->SetValue(1);     // same: silent
    s->SetValue(9);     // clamps to 2
    s->SetValueWithoutNotify(0);
    EXPECT_EQ(s->value(), 0);
    // Five calls leave two entries: 1.4 was heard as 1 and 9 as 2. The values are reported after
    // rounding and clamping, not as requested.
    EXPECT_EQ(heard, (std::vector<float>{1, 2}));
}

TEST(Slider, ScriptClickOnHandleStepsAndWrapsAndPointerSetsFromX) {
    auto* canvas = uitest::MakeCanvas();
    auto* go = uitest::MakeBox(canvas->transform(), "Slider", 100, 100, 200, 20);
    auto* s = go->AddComponent<Slider>();
    s->maxValue = 2;
    s->wholeNumbers = true;
    auto* handle = uitest::MakeBox(go->transform(), "Handle", 100, 100, 20, 20);
    s->SetHandle(handle->rectTransform());
    HeadlessRunner run;
    std::vector<float> seen;
    // Clicks on the handle act on the slider above it: 0 to 1, 1 to 2, then from the maximum back
    // to 0.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(run.Click("Canvas/Slider/Handle"));
        seen.push_back(s->value());
    }
    EXPECT_EQ(seen, (std::vector<float>{1, 2, 0}));
    // Only x matters for the result: 190 of 200 pixels along a range of 2 gives 1.9, hence 2, and
    // 50 of 200 gives 0.5, hence 1.
    s->OnPointerPress({290, 110});  // near the right end
    EXPECT_EQ(s->value(), 2);
    s->OnPointerPress({150, 110});  // a quarter along: rounds to 1
    EXPECT_EQ(s->value(), 1);
}

TEST(Dropdown, OptionsSelectionAndListClicks) {
    auto* canvas = uitest::MakeCanvas();
    auto* go = uitest::MakeBox(canvas->transform(), "Drop", 100, 500, 300, 40);
    auto* d = go->AddComponent<Dropdown>();
    auto* caption = GameObject::CreateUI("Label", go->transform())->AddComponent<Text>();
    d->captionText = caption;
    std::vector<int> heard;
    d->onValueChanged.AddListener([&](int v) { heard.push_back(v); });
    d->AddOptions({"English", "Français", "Deutsch"});
    // Sets the last of three options, so that clearing them afterwards has a nonzero value to
    // reset.
    d->SetValueWithoutNotify(2);
    EXPECT_EQ(caption->text, "Deutsch");
    d->ClearOptions();
    EXPECT_EQ(d->value(), 0);
    EXPECT_EQ(caption->text, "");
    d->AddOptions({"English", "Français"});
    EXPECT_EQ(caption->text, "English");
    // Everything up to here was done from code, and none of it notified; the user's pick below
    // does.
    EXPECT_TRUE(heard.empty());

    HeadlessRunner run;
    ASSERT_TRUE(run.Click("Canvas/Drop"));
    ASSERT_TRUE(d->expanded());
    // Picking an item closes the list, sets the value and updates the caption in one go.
    ASSERT_TRUE(run.Click("Canvas/Dropdown List/Item 1"));
    EXPECT_FALSE(d->expanded());
    EXPECT_EQ(heard, (std::vector<int>{1}));
    EXPECT_EQ(caption->text, "Français");
    // The list is already collapsed, but its object is checked for removal after a frame has
    // passed.
    run.Frame();
    EXPECT_EQ(GameObject::Find("Canvas/Dropdown List"), nullptr);
}

TEST(InputField, TypesWhileFocusedAndStopsOnAPressElsewhere) {
    auto* canvas = uitest::MakeCanvas();
    canvas->AddComponent<EventSystem>();
    auto* go = uitest::MakeBox(canvas->transform(), "Field", 0, 0, 300, 60);
    auto* f = go->AddComponent<InputField>();
    f->characterLimit = 3;
    HeadlessRunner run;
    run.Frame();
    run.Tap({10, 10});
    ASSERT_TRUE(f->isFocused());
    // C would be the fourth character and is refused, while Backspace below still works on a full
    // field.
    for (Key k : {Key::A, Key::Num7, Key::B, Key::C}) run.PressKey(k);
    EXPECT_EQ(f->text(), "A7B");
    run.PressKey(Key::Backspace);
    EXPECT_EQ(f->text(), "A7");
    // This point is outside the 300 by 60 field, so the tap takes the focus away and the D that
    // follows is lost.
    run.Tap({400, 800});
    EXPECT_FALSE(f->isFocused());
    run.PressKey(Key::D);
    EXPECT_EQ(f->text(), "A7");
}

TEST(Switch, FlipsBeforeLaterListenersAndSetToggleCallsNone) {
    auto* canvas = uitest::MakeCanvas();
    auto* go = GameObject::CreateUI("Toggle", canvas->transform());
    // Kept inactive while it is put together, so that isOn has its starting value before the
    // switch connects.
    go->SetActive(false);
    auto* button = go->AddComponent<Button>();
    auto* sw = go->AddComponent<Switch>();
    sw->isOn = false;
    go->SetActive(true);  // the switch connects itself here
    std::vector<bool> seen;
    // Added after the switch has connected, so this listener runs second and sees the state
    // already flipped.
    button->onClick.AddListener([&] { seen.push_back(sw->isOn); });
    sw->SetToggle(true);
    EXPECT_TRUE(seen.empty());
    HeadlessRunner run;
    run.Click("Canvas/Toggle");
    run.Click("Canvas/Toggle");
    // SetToggle left it on without calling a listener, so the first click turns it off and the
    // second on again.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    // Disabled, it stops listening: clicks no longer flip it.
    sw->SetEnabled(false);
    // The state was on; had the switch still been listening, this press would have turned it off.
    button->Press();
    EXPECT_TRUE(sw->isOn);
}
