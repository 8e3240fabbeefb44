/*
 * Drives a dropdown through its options, its caption and its pop-up list. The first test changes
 * options and value from code, then picks an item with clicks; the second measures on which side
 * of the box the list opens.
 */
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
    // Clearing moved the value from 2 back to 0, and refilling changed the caption, yet neither
    // counts as a change worth announcing.
    EXPECT_TRUE(heard.empty());

    HeadlessRunner run;
    ASSERT_TRUE(run.Click("Canvas/Drop"));
    ASSERT_TRUE(d->expanded());
    // The list hangs under the canvas rather than under Drop, and items count from zero, so Item 1
    // is the second option.
    ASSERT_TRUE(run.Click("Canvas/Dropdown List/Item 1"));
    EXPECT_FALSE(d->expanded());
    EXPECT_EQ(heard, (std::vector<int>{1}));
    EXPECT_EQ(caption->text, "Français");
    run.Frame();
    EXPECT_EQ(GameObject::Find("Canvas/Dropdown List"), nullptr);
}

TEST(Dropdown, TheListOpensUpwardsWhenTheScreenEndsBelowIt) {
    auto* canvas = uitest::MakeCanvas();
    HeadlessRunner run;
    struct Case {
        const char* where;
        float y;
        bool upwards;
    };
    // Three rows of 40 pixels need 120 below the box; the window is 960 tall.
    for (const Case& c : {Case{"room below", 500, false}, Case{"near the bottom", 60, true},
                          Case{"just room below", 130, false}}) {
        SCOPED_TRACE(c.where);
        auto* go = uitest::MakeBox(canvas->transform(), "Drop", 100, c.y, 300, 40);
        auto* d = go->AddComponent<Dropdown>();
        d->AddOptions({"English", "Français", "Deutsch"});
        d->Show();
        Vector3 list[4];
        GameObject::Find("Canvas/Dropdown List")->rectTransform()->GetWorldCorners(list);
        // Corner 0 is the bottom and corner 1 the top. At y = 60 the list covers 100 to 220,
        // starting at the box's top edge; at y = 130 it covers 10 to 130, which still fits.
        if (c.upwards) {
            EXPECT_NEAR(list[0].y, c.y + 40, 0.01f);
            EXPECT_NEAR(list[1].y, c.y + 160, 0.01f);
        } else {
            EXPECT_NEAR(list[1].y, c.y, 0.01f);
            EXPECT_NEAR(list[0].y, c.y - 120, 0.01f);
        }
        // The next case looks up the same names, so this case's list and box must be gone before
        // it starts.
        d->Hide();
        Object::Destroy(go);
        run.Frame();
    }
}
