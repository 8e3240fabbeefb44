/*
 * Checks which of three menu items are active after each of the two views is shown.
 */
#include <gtest/gtest.h>

#include "game/duel/Menu.h"

using namespace tallowen;

TEST(MenuViews, AnItemInBothViewsFollowsTheLaterSwitch) {
    GameObject* root = GameObject::CreateUI("Menu");
    auto* menu = root->AddComponent<Menu>();
    auto item = [&](const char* name) -> Transform* {
        return GameObject::CreateUI(name, root->transform())->transform();
    };
    Transform *play = item("Play"), *both = item("Both"), *back = item("Back");
    menu->fullMenuItems = {play, both};
    menu->playItems = {both, back};
    menu->ShowFullMenuItems();
    EXPECT_TRUE(play->gameObject()->activeSelf());
    // The full items go on first and the play items off after them, so the shared item ends
    // hidden.
    EXPECT_FALSE(both->gameObject()->activeSelf());
    EXPECT_FALSE(back->gameObject()->activeSelf());
    menu->ShowPlayItems();
    EXPECT_FALSE(play->gameObject()->activeSelf());
    // Here the play items are switched last, so it ends shown.
    EXPECT_TRUE(both->gameObject()->activeSelf());
    EXPECT_TRUE(back->gameObject()->activeSelf());
}
