/*
 * Loads one scene after another and checks that an object with DontDestroy is still found while
 * its plain neighbour is gone. The frame between the loads is required, since the component takes
 * effect on start.
 */
#include <gtest/gtest.h>

#include "engine/backends/headless/HeadlessRunner.h"
#include "game/framework/DontDestroy.h"

namespace tallowen {
namespace {

TEST(DontDestroy, ItsObjectOutlivesTheSceneLoad) {
    SceneManager::RegisterScene("KeepFirst", [] {
        GameObject::Create("Kept")->AddComponent<DontDestroy>();
        GameObject::Create("Plain");
    });
    SceneManager::RegisterScene("KeepSecond", [] {});
    HeadlessRunner run;
    SceneManager::LoadScene("KeepFirst");
    run.Frame();  // DontDestroy acts when it starts
    SceneManager::LoadScene("KeepSecond");
    run.Frame();
    EXPECT_NE(GameObject::Find("Kept"), nullptr);
    EXPECT_EQ(GameObject::Find("Plain"), nullptr);
}

}  // namespace
}  // namespace tallowen
