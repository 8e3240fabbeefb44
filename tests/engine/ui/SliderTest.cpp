/*
 * Checks how a slider turns requested values, scripted clicks and pointer positions into whole
 * steps, and when it tells its listeners.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiTestSupport.h"

using namespace engine;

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
    // The value really moves from 2 to 0 here, but nothing is added to heard.
    s->SetValueWithoutNotify(0);
    EXPECT_EQ(s->value(), 0);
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
    // The range is 0 to 2, so the third click has no step left and returns to 0. The click is
    // aimed at the handle, yet it is the slider that steps.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(run.Click("Canvas/Slider/Handle"));
        seen.push_back(s->value());
    }
    EXPECT_EQ(seen, (std::vector<float>{1, 2, 0}));
    // The bar spans x = 100 to 300: (290 - 100) / 200 * 2 = 1.9, which rounds to 2. For x = 150
    // the result is 0.5, a tie that goes up to 1.
    s->OnPointerPress({290, 110});  // near the right end
    EXPECT_EQ(s->value(), 2);
    s->OnPointerPress({150, 110});  // a quarter along: rounds to 1
    EXPECT_EQ(s->value(), 1);
}
