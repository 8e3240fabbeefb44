// Frame-stepped routines: when steps run, what each wait means, and when a routine stops for good.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "tests/engine/Journal.h"

using namespace engine;
using enginetest::Journal;

namespace {

using Events = std::vector<std::string>;

// Notes Update and LateUpdate too, so a test can see where in the frame a step ran.
class Host : public enginetest::Probe {
public:
    using Probe::Probe;
    // Empty, so that the journals compared below hold nothing but updates and steps.
    void Awake() override {}
    void OnEnable() override {}
    void Start() override {}
    void OnDisable() override {}
    void OnDestroy() override {}
    void Update() override { Note(fmt::format("U{}", Time::frameCount())); }
    void LateUpdate() override { Note(fmt::format("L{}", Time::frameCount())); }

    // What stands before the first co_await runs inside StartCoroutine; the frame number in the
    // later notes tells which frame resumed it.
    Routine Steps() {
        Note("step0");
        co_await NextFrame();
        Note("step1@" + std::to_string(Time::frameCount()));
        co_await NextFrame();
        Note("step2@" + std::to_string(Time::frameCount()));
    }
    Routine AtEnd() {
        co_await EndOfFrame();
        Note("end@" + std::to_string(Time::frameCount()));
    }
    // Ticks once on starting and once in each frame after, so n frames give n + 1 ticks. It never
    // ends by itself, so whatever stops it is the test's doing.
    Routine Forever() {
        for (;;) {
            Note("tick");
            co_await NextFrame();
        }
    }
    Routine TurnsOffOwnObject() {
        co_await NextFrame();
        // Turning the object off does not cut the running step short: the code goes on to the next
        // co_await and is never resumed from there.
        gameObject()->SetActive(false);
        Note("rest of the step");
        co_await NextFrame();
        Note("after deactivation");
    }
    Routine Child(bool deactivate) {
        Note("child0");
        co_await NextFrame();
        Note("child1");
        if (deactivate) gameObject()->SetActive(false);
    }
    Routine Parent(bool deactivate) {
        Note("parent0");
        co_await Child(deactivate);
        Note("parent1");
        co_await NextFrame();
        Note("parent2");
    }
    Routine GameWait(float s) {
        co_await WaitForSeconds(s);
        Note("game@" + std::to_string(Time::frameCount()));
    }
    Routine RealWait(float s) {
        co_await WaitForSecondsRealtime(s);
        Note("real@" + std::to_string(Time::frameCount()));
    }
    bool flag = false;
    Routine Until() {
        // A condition that already holds does not suspend at all. The lambda reads the flag
        // through this, so the host must live as long as the wait.
        co_await WaitUntil([this] { return flag; });
        Note("until@" + std::to_string(Time::frameCount()));
    }
    // One step stops `victim` and starts Steps(): the pass in progress must skip the one stopped and
    // leave the new one's later steps to the frames after.
    RoutineHandle victim;
    Routine StopsOneStartsOne() {
        co_await NextFrame();
        StopCoroutine(victim);
        StartCoroutine(Steps());
        Note("switched");
    }
    Routine Throws() {
        // Waits one frame first, so the error comes up inside the frame loop and not in the
        // StartCoroutine call.
        co_await NextFrame();
        throw std::runtime_error("boom");
    }
};

class RoutineTest : public ::testing::Test {
public:
    // Public because the case lambdas below reach go and host through a RoutineTest&, which
    // protected members would not allow from a derived test class. One test also calls it again to
    // get a new host for each case.
    void SetUp() override {
        go = GameObject::Create("Host");
        host = go->AddComponent<Host>(&j, "");
    }
    void TearDown() override { Engine::Reset(); }
    int Count(const std::string& e) const { return static_cast<int>(std::count(j.begin(), j.end(), e)); }
    Journal j;
    HeadlessRunner run;
    GameObject* go = nullptr;
    Host* host = nullptr;
};

TEST_F(RoutineTest, FirstStepRunsInsideStartCoroutineLaterStepsAfterUpdate) {
    RoutineHandle h = host->StartCoroutine(host->Steps());
    EXPECT_EQ(j, (Events{"step0"}));
    EXPECT_TRUE(h.running());
    // Frame 1 runs step1 between Update and LateUpdate, frame 2 does the same with step2, and
    // frame 3 has no step left, which is why the handle has gone quiet.
    run.Frames(3);
    EXPECT_EQ(j, (Events{"step0", "U1", "step1@1", "L1", "U2", "step2@2", "L2", "U3", "L3"}));
    EXPECT_FALSE(h.running());
}

TEST_F(RoutineTest, EndOfFrameStepRunsAfterDraw) {
    Engine::SetDrawHook([&] { j.push_back("draw"); });
    host->StartCoroutine(host->AtEnd());
    run.Frame();
    // The hook refers to this test's journal, so it is taken out before the journal goes away.
    Engine::SetDrawHook({});
    EXPECT_EQ(j, (Events{"U1", "L1", "draw", "end@1"}));
}

TEST_F(RoutineTest, RoutineThatFinishesInItsFirstStepGivesAnEmptyHandle) {
    host->flag = true;
    // With the flag already set the routine never suspends. No frame has run yet, hence the 0 in
    // the note.
    RoutineHandle h = host->StartCoroutine(host->Until());
    EXPECT_EQ(j, (Events{"until@0"}));
    EXPECT_FALSE(h.running());
}

TEST_F(RoutineTest, StopsWhenComponentDisabledObjectDeactivatedOrComponentDestroyed) {
    struct Case {
        const char* what;
        std::function<void(RoutineTest&)> stop;
        int ticksAfter = 0;  // destruction waits for the end of the frame: one more step runs first
    };
    const Case cases[] = {
        {"disabled", [](RoutineTest& t) { t.host->SetEnabled(false); }},
        {"deactivated", [](RoutineTest& t) { t.go->SetActive(false); }},
        {"parent deactivated",
         [](RoutineTest& t) {
             GameObject* parent = GameObject::Create("Parent");
             t.go->transform()->SetParent(parent->transform());
             parent->SetActive(false);
         }},
        {"destroyed", [](RoutineTest& t) { Object::Destroy(t.host); }, 1},
        {"object destroyed", [](RoutineTest& t) { Object::Destroy(t.go); }, 1},
        {"stopped", [](RoutineTest& t) { t.host->StopAllCoroutines(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the world left by the case before, then builds a new host by hand.
        Engine::Reset();
        j.clear();
        SetUp();
        // Turns false once the host is destroyed, so the test can tell without touching a dead
        // pointer.
        Ref<Host> alive(host);
        RoutineHandle h = host->StartCoroutine(host->Forever());
        run.Frame();
        // One tick from starting and one from the frame.
        EXPECT_EQ(Count("tick"), 2);
        c.stop(*this);
        run.Frames(3);
        EXPECT_EQ(Count("tick"), 2 + c.ticksAfter);
        EXPECT_FALSE(h.running());
        // Ends the case if the host is gone, or if it is still switched on because only its
        // routines were stopped. The check of alive stands first, so go and host are not used
        // after destruction.
        if (!alive || (go->activeSelf() && host->enabled())) continue;
        // Switching back on does not bring the old routine back.
        go->SetActive(true);
        if (auto* p = go->parent()) p->SetActive(true);
        host->SetEnabled(true);
        run.Frame();
        EXPECT_EQ(Count("tick"), 2);
    }
}

TEST_F(RoutineTest, StopCoroutineStopsOnlyThatRoutine) {
    RoutineHandle a = host->StartCoroutine(host->Forever());
    RoutineHandle b = host->StartCoroutine(host->Steps());
    host->StopCoroutine(a);
    run.Frames(2);
    // The one tick is the step that ran on starting, before the stop.
    EXPECT_EQ(Count("tick"), 1);
    EXPECT_EQ(Count("step2@2"), 1);
}

TEST_F(RoutineTest, ARoutineStoppedOrStartedByAnotherInTheSamePassWaitsForItsTurn) {
    host->StartCoroutine(host->StopsOneStartsOne());
    host->victim = host->StartCoroutine(host->Forever());  // after it in the list
    RoutineHandle after = host->StartCoroutine(host->Forever());
    EXPECT_EQ(World::runningRoutineCount(), 3u);
    // In frame 1 the first routine stops the victim before its turn, and the new one runs step0 at
    // once inside StartCoroutine. The third routine still gets its tick in that pass. The new
    // one's step1 waits for frame 2, where it comes after the older routine's tick.
    run.Frames(3);
    EXPECT_EQ(j, (Events{"tick", "tick", "U1", "step0", "switched", "tick", "L1", "U2", "tick", "step1@2",
                         "L2", "U3", "tick", "step2@3", "L3"}));
    EXPECT_FALSE(host->victim.running());
    EXPECT_TRUE(after.running());
    EXPECT_EQ(World::runningRoutineCount(), 1u);  // the stopped and the finished ones are gone
}

TEST_F(RoutineTest, RoutineDeactivatingItsOwnObjectFinishesTheStepAndNeverResumes) {
    host->StartCoroutine(host->TurnsOffOwnObject());
    run.Frames(3);
    // Being active again must not wake the routine, which was dropped for good and not put on
    // hold.
    go->SetActive(true);
    run.Frames(2);
    EXPECT_EQ(Count("rest of the step"), 1);
    EXPECT_EQ(Count("after deactivation"), 0);
    EXPECT_EQ(World::runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, NestedRoutineRunsToCompletionBeforeTheParentGoesOn) {
    host->StartCoroutine(host->Parent(false));
    EXPECT_EQ(j, (Events{"parent0", "child0"}));  // the child's first step runs at once
    run.Frames(2);
    // The child's end does not cost a frame: parent1 follows child1 within frame 1, and only the
    // parent's own wait moves parent2 to frame 2.
    EXPECT_EQ(j, (Events{"parent0", "child0", "U1", "child1", "parent1", "L1", "U2", "parent2", "L2"}));
}

TEST_F(RoutineTest, NestedRoutineDeactivatingTheObjectStopsTheParentToo) {
    host->StartCoroutine(host->Parent(true));
    run.Frames(3);
    EXPECT_EQ(Count("child1"), 1);
    // The child turns the object off in its last step, so the parent is dropped although its wait
    // was just over.
    EXPECT_EQ(Count("parent1"), 0);
    EXPECT_EQ(World::runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, GameTimeWaitsFollowTimeScaleRealTimeWaitsIgnoreIt) {
    // At half speed a frame of 0.1 s adds 0.05 s of game time, so one second takes 20 frames of
    // game time but 10 of real time. 25 frames leave room for both.
    run.SetFrameSeconds(0.1);
    Time::SetTimeScale(0.5f);
    host->StartCoroutine(host->GameWait(1.0f));
    host->StartCoroutine(host->RealWait(1.0f));
    run.Frames(25);
    EXPECT_EQ(Count("real@10"), 1);
    EXPECT_EQ(Count("game@20"), 1);
}

TEST_F(RoutineTest, PausedGameTimeHoldsGameWaitsButNotRealTimeWaits) {
    run.SetFrameSeconds(0.1);
    Time::SetTimeScale(0);
    host->StartCoroutine(host->GameWait(0.2f));
    host->StartCoroutine(host->RealWait(0.2f));
    run.Frames(10);
    EXPECT_EQ(Count("real@2"), 1);
    // No game wait may have ended in any frame, so the search is for the prefix and not for one
    // number.
    EXPECT_EQ(j.end(), std::find_if(j.begin(), j.end(), [](auto& e) { return e.rfind("game@", 0) == 0; }));
    Time::SetTimeScale(1);
    // The ten paused frames added nothing to the game wait, so its 0.2 s takes two more frames of
    // 0.1 s and ends in frame 12.
    run.Frames(3);
    EXPECT_EQ(Count("game@12"), 1);
}

TEST_F(RoutineTest, WaitsAtSixtyFramesASecondTakeTheFramesTheyShould) {
    // Float seconds such as 0.2f are a hair above 0.2: that must not cost an extra frame.
    host->StartCoroutine(host->RealWait(0.2f));
    host->StartCoroutine(host->GameWait(0.5f));
    // At 60 frames a second 0.2 s is 12 frames and 0.5 s is 30. Waits that rounded up would end at
    // 13 and 31.
    run.Frames(40);
    EXPECT_EQ(Count("real@12"), 1);
    EXPECT_EQ(Count("game@30"), 1);
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrame) {
    host->StartCoroutine(host->Until());
    run.Frames(2);
    // Set between two frames, so the check in frame 3 is the first to see it.
    host->flag = true;
    run.Frame();
    EXPECT_EQ(Count("until@3"), 1);
}

TEST_F(RoutineTest, ErrorInsideARoutineIsLoggedAndEndsIt) {
    LogCapture log;
    host->StartCoroutine(host->Throws());
    // The throw comes in frame 1; the second frame shows that the loop carries on after it.
    run.Frames(2);
    EXPECT_TRUE(log.Has("Routine: boom"));
    EXPECT_EQ(World::runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, InactiveComponentStartsNothing) {
    go->SetActive(false);
    LogCapture log;
    RoutineHandle h = host->StartCoroutine(host->Steps());
    EXPECT_FALSE(h.running());
    // Not even the first step ran, though it would normally run inside StartCoroutine.
    EXPECT_TRUE(j.empty());
    EXPECT_TRUE(log.Has("Coroutine couldn't be started because the game object 'Host' is inactive!"));
}

}  // namespace

namespace {
class TaskWaiter : public Component {
public:
    // Takes the task by value, so the routine's frame keeps its own copy after the caller's
    // temporary is gone.
    Routine AwaitValue(Task<int> t) {
        got = co_await t;
        doneFrame = Time::frameCount();
    }
    int got = 0;
    // Stays at -1 until the await has finished, which no real frame number can be mistaken for.
    int doneFrame = -1;
};
}  // namespace

// A task awaited inside a routine must not resume the routine from the main-thread queue (which
// would step it outside the frame loop, or after its owner stopped it): the routine polls instead.
TEST(RoutineTask, RoutineAwaitsTaskByPollingAndStopsCleanly) {
    HeadlessRunner run;
    auto* w = GameObject::Create("W")->AddComponent<TaskWaiter>();
    TaskSource<int> src;
    w->StartCoroutine(w->AwaitValue(src.task()));
    run.Frames(2);
    EXPECT_EQ(w->doneFrame, -1);
    src.SetResult(42);
    // Setting the result does not step the routine by itself; the poll in this frame finds it.
    run.Frame();
    EXPECT_EQ(w->got, 42);
    EXPECT_EQ(w->doneFrame, Time::frameCount());

    auto* stopped = GameObject::Create("S")->AddComponent<TaskWaiter>();
    TaskSource<int> late;
    stopped->StartCoroutine(stopped->AwaitValue(late.task()));
    // Stops the routine while the task is still open, so the result arrives with nobody left to
    // take it and got keeps its 0.
    stopped->gameObject()->SetActive(false);
    late.SetResult(7);
    run.Frames(2);
    EXPECT_EQ(stopped->got, 0);
}
