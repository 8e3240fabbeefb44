// The rope prototype: taps push one shared speed, clamped, with no decay; the rope follows the hands,
// the figures' parameters follow the speed and the ground travels with it.
#include <gtest/gtest.h>

#include "engine/Screen.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "game/duel/Game2.h"

namespace tallowen {
namespace {

class Game2Test : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(541, 960);  // odd: half the width is 270 with the remainder dropped
        game = GameObject::Create("Game2")->AddComponent<Game2>();
        left = GameObject::Create("Left")->AddComponent<Animator>();
        right = GameObject::Create("Right")->AddComponent<Animator>();
        leftHands = GameObject::Create("LeftHands")->transform();
        rightHands = GameObject::Create("RightHands")->transform();
        line = GameObject::Create("Rope")->AddComponent<LineRenderer>();
        ground = GameObject::Create("Ground")->transform();
        game->playerLeft = left;
        game->playerRight = right;
        game->playerLeftHands = leftHands;
        game->playerRightHands = rightHands;
        game->lineRenderer = line;
        game->ground = ground;
        run.Frame();
    }
    void Tap(float x) {
        run.Tap({x, 400});
        run.Frame();  // the release
    }
    HeadlessRunner run;
    Game2* game = nullptr;
    Animator *left = nullptr, *right = nullptr;
    Transform *leftHands = nullptr, *rightHands = nullptr, *ground = nullptr;
    LineRenderer* line = nullptr;
};

TEST_F(Game2Test, TheMiddleColumnCountsAsTheLeftHalf) {
    EXPECT_EQ(game->halfScreenWidth, 270);
    struct Case {
        float x;
        float speed;
    };
    for (const Case& c : {Case{270, 0.02f}, Case{271, 0.0f}, Case{540, -0.02f}, Case{0, 0.0f}}) {
        Tap(c.x);
        EXPECT_NEAR(game->pullAcc, c.speed, 1e-6f) << "after a tap at " << c.x;
    }
}

TEST_F(Game2Test, TapsClampAtTheTopSpeedAndTheSpeedHolds) {
    for (int i = 0; i < 101; ++i) Tap(10);
    EXPECT_FLOAT_EQ(game->pullAcc, 2);
    EXPECT_FLOAT_EQ(left->GetFloat("direction"), 2);
    EXPECT_FLOAT_EQ(right->GetFloat("direction"), -2);
    float z = ground->localPosition().z;
    run.Frames(10);  // no taps: no decay, the ground keeps moving at the last speed
    EXPECT_FLOAT_EQ(game->pullAcc, 2);
    EXPECT_NEAR(ground->localPosition().z - z, 10 * 0.002f * 2, 1e-5f);
}

TEST_F(Game2Test, TheRopeRunsBetweenTheHandsWhereverTheyAre) {
    leftHands->SetPosition({10, 20, 0});
    rightHands->SetPosition({300, 40, 5});
    line->transform()->SetPosition({100, 0, 0});
    run.Frame();
    ASSERT_EQ(line->positions.size(), 2u);
    EXPECT_EQ(line->transform()->TransformPoint(line->positions[0]), Vector3(10, 20, 0));
    EXPECT_EQ(line->transform()->TransformPoint(line->positions[1]), Vector3(300, 40, 5));
}

}  // namespace
}  // namespace tallowen
