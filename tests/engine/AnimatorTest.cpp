#include <gtest/gtest.h>

#include "engine/Animator.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/backends/headless/HeadlessRunner.h"

using namespace engine;

namespace {
struct Recorder : Component, AnimationEventReceiver {
    std::vector<std::pair<std::string, std::string>> got;
    void OnAnimationEvent(const AnimationEvent& e) override {
        got.emplace_back(e.functionName, e.stringParameter);
    }
};

struct AnimatorFixture : ::testing::Test {
    GameObject* go = GameObject::Create("Anim");
    Animator* animator = go->AddComponent<Animator>();
    Recorder* rec = go->AddComponent<Recorder>();
    HeadlessRunner runner{0.25};
    std::shared_ptr<AnimationClip> clip = std::make_shared<AnimationClip>();
    void SetUp() override {
        clip->name = "Grow";
        clip->length = 1;
        clip->sample = [](GameObject& g, float t) { g.transform()->SetLocalScale({t, t, t}); };
        clip->AddEvent({1, "End", "Grow"});
        clip->AddEvent({0, "Begin", "Grow"});
        animator->AddState("GrowState", clip);
        runner.Frame();  // start the components
    }
};
}  // namespace

TEST_F(AnimatorFixture, PlaysFromTheStartWithEventsAtBothEnds) {
    animator->Play("GrowState");
    EXPECT_EQ(go->transform()->localScale().x, 0);
    ASSERT_EQ(rec->got.size(), 1u);
    EXPECT_EQ(rec->got[0].first, "Begin");
    runner.Frames(2);
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 0.5f);
    EXPECT_EQ(rec->got.size(), 1u);
    runner.Frames(2);
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1.0f);
    ASSERT_EQ(rec->got.size(), 2u);
    EXPECT_EQ(rec->got[1], (std::pair<std::string, std::string>{"End", "Grow"}));
    EXPECT_FALSE(animator->isPlaying());
    runner.Frames(4);
    EXPECT_EQ(rec->got.size(), 2u);  // a finished clip sends nothing more
}

TEST_F(AnimatorFixture, PlayAgainRestartsAndStopHoldsThePose) {
    animator->Play("GrowState");
    runner.Frames(3);
    animator->Play("GrowState");
    EXPECT_EQ(go->transform()->localScale().x, 0);
    runner.Frame();
    animator->StopPlayback();
    runner.Frames(8);
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 0.25f);
    EXPECT_EQ(rec->got.size(), 2u);  // two starts, no end
}

TEST_F(AnimatorFixture, LoopingClipRepeatsItsEvents) {
    clip->loop = true;
    animator->Play("GrowState");
    runner.Frames(8);  // two full turns
    int begins = 0, ends = 0;
    for (auto& [fn, arg] : rec->got) (fn == "Begin" ? begins : ends)++;
    EXPECT_EQ(begins, 3);
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(animator->isPlaying());
}

TEST_F(AnimatorFixture, UnknownStateChangesNothingAndParametersDefaultToZero) {
    LogCapture log;
    animator->Play("Nope");
    EXPECT_FALSE(animator->isPlaying());
    EXPECT_TRUE(log.Contains("no state named Nope"));
    EXPECT_EQ(animator->GetFloat("speed"), 0);
    animator->SetFloat("speed", 2.5f);
    EXPECT_EQ(animator->GetFloat("speed"), 2.5f);
    EXPECT_EQ(animator->clips().size(), 1u);
}
