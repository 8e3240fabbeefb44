// The rope scene as a player meets it: taps on one half lean the figures and the rope stays in hand.
#include <gtest/gtest.h>

#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/ui/LineRenderer.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/RopeScene.h"

namespace tallowen {
namespace {

TEST(RopeScene, TapsOnTheRightHalfLeanTheFiguresThatWay) {
    RegisterGameScenes();
    HeadlessRunner run;
    ASSERT_TRUE(SceneManager::LoadScene(RopeScene::kSceneName));
    run.Frame();
    for (int i = 0; i < 20; ++i) {
        run.Tap({500, 300});
        run.Frame();
    }
    auto* game = GameObject::Find("Game2")->GetComponent<Game2>();
    EXPECT_NEAR(game->pullAcc, -0.4f, 1e-5f);
    // The right figure is winning: the left one is dragged forwards, its body turned clockwise.
    float leftLean = GameObject::Find("Canvas/PlayerLeft/Body")->transform()->localEulerAngles().z;
    EXPECT_LT(leftLean, 0);
    EXPECT_EQ(GameObject::Find("Canvas/Rope")->GetComponent<LineRenderer>()->positions.size(), 2u);
}

}  // namespace
}  // namespace tallowen
