/*
 * Focuses a text field with a tap, types into it through simulated keys, then taps elsewhere and
 * checks that further keys are ignored.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiTestSupport.h"

using namespace engine;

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
    // Four keys meet a limit of three, so C is dropped; the letters arrive in upper case.
    for (Key k : {Key::A, Key::Num7, Key::B, Key::C}) run.PressKey(k);
    EXPECT_EQ(f->text(), "A7B");
    run.PressKey(Key::Backspace);
    EXPECT_EQ(f->text(), "A7");
    run.Tap({400, 800});
    EXPECT_FALSE(f->isFocused());
    run.PressKey(Key::D);
    EXPECT_EQ(f->text(), "A7");
}
