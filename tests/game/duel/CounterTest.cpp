/*
 * Runs a count-down in headless frames of fixed length and checks its label, beeps, visibility and
 * end action. The fixture builds the counter, label, animator and audio manager, lets one frame
 * pass and clears the audio events, so a test begins with a hidden counter and no beeps. Tests
 * then call Start, step with FramesToNextStep or the runner, and compare the label with the calls
 * and beeps counted so far. The last test builds its own scene, because it must start the
 * count-down before any frame has run.
 */
#include <gtest/gtest.h>

#include "engine/Animator.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "game/duel/Counter.h"
#include "game/framework/AudioManager.h"

using namespace tallowen;

namespace {
// A counter with its label and animation, and an audio manager whose beeps we count.
struct CounterFixture : ::testing::Test {
    engine::HeadlessRunner runner{0.25};
    Counter* counter = nullptr;
    engine::Text* label = nullptr;
    engine::Animator* anim = nullptr;
    AudioSource* sfx = nullptr;
    int calls = 0;

    void SetUp() override {
        GameObject* audio = GameObject::Create("Audio");
        auto* am = audio->AddComponent<AudioManager>();
        sfx = audio->AddComponent<AudioSource>();
        am->sfxAudio = sfx;
        am->beep = std::make_shared<AudioClip>(AudioClip{"beep", 44100, std::vector<float>(100)});
        GameObject* go = GameObject::CreateUI("Counter");
        counter = go->AddComponent<Counter>();
        GameObject* text = GameObject::CreateUI("CounterText", go->transform());
        label = text->AddComponent<engine::Text>();
        anim = text->AddComponent<engine::Animator>();
        auto clip = std::make_shared<engine::AnimationClip>();
        // A looping clip does not end by itself, so an animator found stopped after the count-down
        // was stopped by the counter.
        clip->loop = true;
        anim->AddState("CounterAnim", clip);
        counter->counterText = label;
        runner.Frame();
        AudioOutput::ClearEvents();
    }
    int Beeps() const {
        int n = 0;
        for (auto& e : AudioOutput::events()) n += e.kind == AudioEvent::Kind::OneShot && e.clip == "beep";
        return n;
    }
    void Start() {
        counter->StartAtZero([this] { ++calls; });
    }
    // Frames until the label changes or the count-down ends; returns how many frames that took.
    int FramesToNextStep() {
        std::string before = label->text;
        // The limit makes a counter that is stuck return -1 and fail the comparison instead of
        // hanging the test.
        for (int i = 1; i <= 100; ++i) {
            runner.Frame();
            // The last tick hides the object and may leave the label as it was, so the label alone
            // would miss the end.
            if (label->text != before || !counter->gameObject()->activeSelf()) return i;
        }
        return -1;
    }
};
}  // namespace

TEST_F(CounterFixture, HiddenUntilStarted) {
    EXPECT_FALSE(counter->gameObject()->activeSelf());
}

TEST_F(CounterFixture, DefaultsShowThreeTwoOneGoThenCallOnce) {
    Start();
    EXPECT_TRUE(counter->gameObject()->activeSelf());
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_EQ(label->text, "3");
    EXPECT_EQ(Beeps(), 1);
    // Quarter-second frames: each step comes on the fourth frame after the last.
    for (const char* expected : {"2", "1", "GO"}) {
        EXPECT_EQ(FramesToNextStep(), 4);
        EXPECT_EQ(label->text, expected);
        EXPECT_EQ(calls, 0);
    }
    EXPECT_EQ(Beeps(), 4);
    EXPECT_EQ(FramesToNextStep(), 4);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(counter->gameObject()->activeSelf());  // hidden in the frame of the call
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(Beeps(), 4);  // the last tick plays none
    EXPECT_EQ(counter->internalTime, 0);
    runner.Frames(30);
    EXPECT_EQ(calls, 1);
}

TEST_F(CounterFixture, ZeroShownAsNumberWithoutGo) {
    counter->showGoAtZero = false;
    Start();
    // Just past the third tick (3, 2, 1, 0) and before the fourth, which would hide the counter.
    runner.Wait(3.05);
    EXPECT_EQ(label->text, "0");
}

TEST_F(CounterFixture, TargetZeroShowsZeroOnceThenEndsOneTickLater) {
    counter->targetCount = 0;
    Start();
    EXPECT_EQ(label->text, "0");
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(FramesToNextStep(), 4);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Beeps(), 1);
}

TEST_F(CounterFixture, LongFrameAdvancesOneStepAndFrozenTimeHolds) {
    Start();
    runner.SetFrameSeconds(2.5);
    // 2.5 s would cover two whole ticks, yet one frame moves the label by a single step.
    runner.Frame();
    EXPECT_EQ(label->text, "2");
    runner.SetFrameSeconds(0.25);
    Time::SetTimeScale(0);
    runner.Frames(100);
    EXPECT_EQ(label->text, "2");
    // The time scale is set through a static call and not on the fixture, so it is put back before
    // the test ends.
    Time::SetTimeScale(1);
}

TEST_F(CounterFixture, RestartWhileRunningStartsOverKeepsTickAndDropsOldAction) {
    int first = 0;
    counter->StartAtZero([&] { ++first; });
    // 6 * 0.25 = 1.5 s: one tick and half of the next. The restart resets the number but keeps
    // that half, so the next step needs only 0.5 s, or two frames.
    runner.Frames(6);  // "2", with half a tick collected
    EXPECT_EQ(label->text, "2");
    Start();
    EXPECT_EQ(label->text, "3");
    EXPECT_EQ(FramesToNextStep(), 2);  // the collected half tick counts
    runner.Wait(4);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(CounterFixture, RunsSilentlyWithoutAnAudioManager) {
    Object::Destroy(AudioManager::instance->gameObject());
    runner.Frame();
    EXPECT_EQ(AudioManager::instance, nullptr);
    Start();
    runner.Wait(4.05);
    EXPECT_EQ(calls, 1);
}

TEST(CounterStart, CountDownStartedBeforeTheFirstFrameStillRuns) {
    engine::HeadlessRunner runner{0.25};
    GameObject* go = GameObject::CreateUI("Counter");
    auto* counter = go->AddComponent<Counter>();
    int calls = 0;
    // No label has been assigned here, so the count-down must also reach its action without one.
    counter->StartAtZero([&] { ++calls; });
    runner.Wait(4.05);
    EXPECT_EQ(calls, 1);
}
