// The gallery as a player meets it: one accordion section open at a time, wobbling labels and toasts
// from its buttons.
#include <gtest/gtest.h>

#include "engine/backends/headless/HeadlessRunner.h"
#include "game/duel/TextWobble.h"
#include "game/framework/AccordianButton.h"
#include "game/scenes/GalleryScene.h"
#include "game/scenes/GameScenes.h"

namespace tallowen {
namespace {

TEST(GalleryScene, SectionsOpenOneAtATimeAndButtonsShowToasts) {
    RegisterGameScenes();
    HeadlessRunner run;
    ASSERT_TRUE(SceneManager::LoadScene(GalleryScene::kSceneName));
    run.Frames(2);
    auto open = [](const char* name) {
        return GameObject::Find(std::string("Canvas/Accordion/") + name)
            ->GetComponent<AccordianButton>()
            ->open;
    };
    EXPECT_TRUE(open("Section1"));
    EXPECT_FALSE(open("Section2"));
    ASSERT_TRUE(run.Click("Canvas/Accordion/Section3"));
    run.Frame();
    EXPECT_FALSE(open("Section1"));
    EXPECT_TRUE(open("Section3"));
    // The stack follows the heights: the second section starts right under the closed first one.
    auto* second = GameObject::Find("Canvas/Accordion/Section2")->rectTransform();
    EXPECT_EQ(second->anchoredPosition.y, -AccordianButton::kClosedHeight);

    ASSERT_TRUE(run.Click("Canvas/GameNotShared"));
    run.Frame();
    EXPECT_NE(GameObject::Find("Canvas/ErrorToast"), nullptr);
    EXPECT_NE(GameObject::Find("Canvas/WordWobble")->GetComponent<WordWobble>(), nullptr);
}

}  // namespace
}  // namespace tallowen
