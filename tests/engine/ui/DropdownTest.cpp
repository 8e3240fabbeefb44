#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/UiTestSupport.h"

using namespace engine;

TEST(Dropdown, OptionsSelectionAndListClicks) {
    auto* canvas = uitest::MakeCanvas();
    auto* go = uitest::MakeBox(canvas->transform(), "Drop", 100, 500, 300, 40);
    auto* d = go->AddComponent<Dropdown>();
    auto* caption = GameObject::CreateUI("Label", go->transform())->AddComponent<Text>();
    d->captionText = caption;
    std::vector<int> heard;
    d->onValueChanged.AddListener([&](int v) { heard.push_back(v); });
    d->AddOptions({"English", "Français", "Deutsch"});
    d->SetValueWithoutNotify(2);
    EXPECT_EQ(caption->text, "Deutsch");
    d->ClearOptions();
    EXPECT_EQ(d->value(), 0);
    EXPECT_EQ(caption->text, "");
    d->AddOptions({"English", "Français"});
    EXPECT_EQ(caption->text, "English");
    EXPECT_TRUE(heard.empty());

    HeadlessRunner run;
    ASSERT_TRUE(run.Click("Canvas/Drop"));
    ASSERT_TRUE(d->expanded());
    ASSERT_TRUE(run.Click("Canvas/Dropdown List/Item 1"));
    EXPECT_FALSE(d->expanded());
    EXPECT_EQ(heard, (std::vector<int>{1}));
    EXPECT_EQ(caption->text, "Français");
    run.Frame();
    EXPECT_EQ(GameObject::Find("Canvas/Dropdown List"), nullptr);
}
