// Clip start and end events by name, over the engine's animator, on the virtual clock.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "game/framework/AnimationManager.h"

using namespace tallowen;
using engine::LogCapture;

namespace {

// Each step advances the virtual clock by 0.1 s, so the half-second clip lasts five steps.
void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Step(0.1);
}

TEST(AnimationManagerTest, AHalfSecondClipLogsAndRaisesItsStartAtOnceAndItsEndHalfASecondLater) {
    auto* go = GameObject::Create("Check");
    auto* animator = go->AddComponent<engine::Animator>();
    auto fill = std::make_shared<engine::AnimationClip>();
    fill->name = "FilledAmountAnimation";
    fill->length = 0.5f;
    animator->AddState("FilledAmountAnimation", fill);
    auto other = std::make_shared<engine::AnimationClip>();
    other->name = "Idle";
    // The second clip shows that events follow the name played: the exact lists below leave no
    // room for one from "Idle".
    animator->AddState("Idle", other);
    auto* manager = go->AddComponent<AnimationManager>();

    std::vector<std::string> heard;
    manager->OnAnimationStart.AddListener([&](const std::string& n) { heard.push_back("start " + n); });
    manager->OnAnimationComplete.AddListener([&](const std::string& n) { heard.push_back("end " + n); });
    LogCapture log;
    manager->PlayAnimation("FilledAmountAnimation");
    // No frame has been stepped yet, so the start event must come from within PlayAnimation
    // itself.
    EXPECT_EQ(heard, std::vector<std::string>{"start FilledAmountAnimation"});
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"FilledAmountAnimation animation start."});
    Frames(4);
    EXPECT_EQ(heard.size(), 1u);  // 0.4 s in
    // This reaches 0.6 s, one step past the clip's end, so rounding in the summed 0.1 steps cannot
    // decide the result.
    Frames(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"start FilledAmountAnimation", "end FilledAmountAnimation"}));
    EXPECT_TRUE(log.Has("FilledAmountAnimation animation complete."));
    Frames(5);
    EXPECT_EQ(heard.size(), 2u);  // once per play
}

// The first manager has no animator and the second has one without any states. In both,
// PlayAnimation must return without raising a start, and no end may follow in later frames.
TEST(AnimationManagerTest, WithoutClipsOrAnimatorNothingIsRaised) {
    auto* bare = GameObject::Create("Bare")->AddComponent<AnimationManager>();
    auto* go = GameObject::Create("Empty");
    go->AddComponent<engine::Animator>();
    auto* empty = go->AddComponent<AnimationManager>();
    int raised = 0;
    for (auto* m : {bare, empty}) {
        m->OnAnimationStart.AddListener([&](const std::string&) { ++raised; });
        m->OnAnimationComplete.AddListener([&](const std::string&) { ++raised; });
        m->PlayAnimation("FilledAmountAnimation");
    }
    Frames(3);
    EXPECT_EQ(raised, 0);
}

}  // namespace
