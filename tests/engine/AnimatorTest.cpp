/*
 * Drives an Animator through a headless runner in fixed frames and checks the pose, the delivered
 * events and the playing state. The fixture builds one object with a one-second clip and a
 * component that records its events; each test then calls Play and steps the runner. Frames last
 * 0.25 s, so four of them make one turn at normal speed. The time scale is set through static
 * calls, so tests that change it put it back to 1.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/Animator.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/backends/headless/HeadlessRunner.h"

using namespace engine;

namespace {
// Keeps each event's function name and string parameter in order of arrival, so tests can check
// order as well as number.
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
        // The scale equals the sampled time, so reading localScale().x tells which moment of the
        // clip was last applied.
        clip->sample = [](GameObject& g, float t) { g.transform()->SetLocalScale({t, t, t}); };
        // The end event is added before the one at time 0, so the order the tests see cannot come
        // from the order of adding.
        clip->AddEvent({1, "End", "Grow"});
        clip->AddEvent({0, "Begin", "Grow"});
        animator->AddState("GrowState", clip);
        runner.Frame();  // start the components
    }
};
}  // namespace

TEST_F(AnimatorFixture, PlaysFromTheStartWithEventsAtBothEnds) {
    animator->Play("GrowState");
    // No frame has run since Play, so the pose at 0 and the "Begin" event must come from Play
    // itself.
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
    // Three frames reached 0.75, short of the end. Restarting therefore sends a second "Begin" and
    // no "End", and one more frame gives the 0.25 held below.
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
    // One "Begin" comes from Play and one from each of the two wraps. The second wrap falls
    // exactly on the eighth frame, so its "Begin" is already counted.
    EXPECT_EQ(begins, 3);
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(animator->isPlaying());
}

TEST_F(AnimatorFixture, UnknownStateChangesNothingAndParametersDefaultToZero) {
    // Must exist before Play, so that it catches the message about the missing state.
    LogCapture log;
    animator->Play("Nope");
    EXPECT_FALSE(animator->isPlaying());
    EXPECT_TRUE(log.Contains("no state named Nope"));
    EXPECT_EQ(animator->GetFloat("speed"), 0);
    animator->SetFloat("speed", 2.5f);
    EXPECT_EQ(animator->GetFloat("speed"), 2.5f);
    EXPECT_EQ(animator->clips().size(), 1u);
}

// A step far longer than the clip (a huge or infinite time scale) must end at once: the wrap lands
// inside the clip and only a bounded number of turns deliver their events.
TEST_F(AnimatorFixture, HugeOrInfiniteStepsOfALoopingClipEndAtOnceInsideTheClip) {
    struct Case {
        const char* what;
        float scale;
        float expectedTime;
        int expectedEnds;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Expected values follow from the 0.25 s frame. A scale of 10 steps 2.5 s: two ends, and 0.5
    // left over. A scale of 2e9 means 500 million turns, of which 64 deliver an end; -1 marks a
    // time that is only checked to lie inside the clip. Infinity and NaN count as one end and land
    // on 0.
    const std::vector<Case> cases = {
        {"two and a half turns", 10.0f, 0.5f, 2},  // 0.25 s frame x 10
        {"two billion times faster", 2e9f, -1, 64},
        {"infinitely faster", inf, 0, 1},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Time::SetTimeScale(1);
        clip->loop = true;
        animator->Play("GrowState");
        // Drops the "Begin" that Play has just sent, along with events of the previous case, so
        // only the long step is counted.
        rec->got.clear();
        Time::SetTimeScale(c.scale);
        runner.Frame();
        Time::SetTimeScale(1);
        EXPECT_TRUE(animator->isPlaying());
        float t = animator->currentTime();
        EXPECT_TRUE(t >= 0 && t < clip->length) << t;
        if (c.expectedTime >= 0) {
            EXPECT_FLOAT_EQ(t, c.expectedTime);
        }
        int ends = 0;
        for (auto& [fn, arg] : rec->got) ends += fn == "End";
        EXPECT_EQ(ends, c.expectedEnds);
        runner.Frame();  // and it goes on normally afterwards
        EXPECT_TRUE(animator->isPlaying());
    }
}

TEST_F(AnimatorFixture, AnInfiniteStepFinishesAClipThatDoesNotLoop) {
    animator->Play("GrowState");
    Time::SetTimeScale(std::numeric_limits<float>::infinity());
    runner.Frame();
    Time::SetTimeScale(1);
    EXPECT_FALSE(animator->isPlaying());
    // The time stops exactly at the clip's length instead of becoming infinite, and the last pose
    // is still applied.
    EXPECT_EQ(animator->currentTime(), clip->length);
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1.0f);
}
