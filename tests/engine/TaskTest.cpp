// Asynchronous chains and the main-thread queue: continuations come back on the main thread at the
// frame loop's turn, errors travel to whoever awaits, and nothing is lost between threads.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/MainThreadQueue.h"
#include "engine/Task.h"
#include "engine/Time.h"
#include "engine/backends/headless/HeadlessRunner.h"

using namespace engine;

namespace {

// What a chain leaves behind for the test to inspect. The coroutines hold a pointer to it, so it
// has to outlive them.
struct Outcome {
    std::vector<std::string> steps;
    std::thread::id resumedOn;
    int value = 0;
};

// Runs at once up to the first await that has to wait, so "before" is recorded during the call
// itself, with no frame needed.
Task<int> Twice(Task<int> inner, Outcome* out) {
    out->steps.push_back("before");
    int v = co_await inner;
    out->resumedOn = std::this_thread::get_id();
    out->steps.push_back("after");
    co_return v * 2;
}

// Ends the chain: an error from the awaited task is turned into a step here, so the task this
// returns finishes without a fault.
Task<> Caller(Task<int> t, Outcome* out) {
    try {
        out->value = co_await t;
        out->steps.push_back("got " + std::to_string(out->value));
    } catch (const std::exception& e) {
        out->steps.push_back(std::string("caught ") + e.what());
    }
}

Task<int> Fails(Task<> gate) {
    // If the gate completes with an exception, it is rethrown here and the throw below is not
    // reached.
    co_await gate;
    throw std::runtime_error("service said no");
}

TEST(TaskTest, ContinuationResumesOnTheMainThreadWhenCompletedFromAnother) {
    HeadlessRunner run;
    Outcome out;
    TaskSource<int> source;
    Task<> chain = Caller(Twice(source.task(), &out), &out);
    EXPECT_EQ(out.steps, (std::vector<std::string>{"before"}));

    // The worker completes a copy of the source, and the chain waiting on the original's task
    // still receives the value, so copies share one state.
    std::thread worker([source]() mutable { source.SetResult(21); });
    // Joining first makes the checks below free of a race: the result is certainly set, and still
    // nothing has resumed.
    worker.join();
    EXPECT_EQ(out.steps.size(), 1u);  // nothing resumes off the main thread or outside the loop
    EXPECT_FALSE(chain.IsDone());

    run.Frame();
    EXPECT_EQ(out.resumedOn, std::this_thread::get_id());
    // The outer coroutine waits on the inner one, so a second frame gives its continuation a turn
    // of its own before the steps are compared. 21 doubled gives 42.
    run.Frame();
    EXPECT_EQ(out.steps, (std::vector<std::string>{"before", "after", "got 42"}));
    EXPECT_TRUE(chain.IsDone());
    EXPECT_FALSE(chain.IsFaulted());
}

TEST(TaskTest, AlreadyFinishedTaskIsAwaitedWithoutWaiting) {
    Outcome out;
    Task<> chain = Caller(Twice(FromResult(5), &out), &out);
    // No runner exists here and no frame runs, so both awaits must have gone straight through
    // during the call, with 5 doubled to 10.
    EXPECT_EQ(out.steps, (std::vector<std::string>{"before", "after", "got 10"}));
    EXPECT_TRUE(chain.IsDone());
}

TEST(TaskTest, ErrorReachesTheAwaitingCaller) {
    HeadlessRunner run;
    LogCapture log;
    Outcome out;
    TaskSource<> gate;
    Task<> chain = Caller(Fails(gate.task()), &out);
    gate.SetResult();
    run.Frames(3);
    EXPECT_EQ(out.steps, (std::vector<std::string>{"caught service said no"}));
    // Caller caught the error, so it neither marks the chain as faulted nor gets logged as
    // unhandled.
    EXPECT_FALSE(chain.IsFaulted());
    EXPECT_FALSE(log.Contains("Unhandled"));
}

TEST(TaskTest, ErrorEscapingAChainNobodyAwaitsIsLoggedOnce) {
    HeadlessRunner run;
    LogCapture log;
    {
        TaskSource<> gate;
        // The returned task is dropped at once while the coroutine is suspended at its gate, so
        // nobody is left to receive the error.
        Fails(gate.task());  // fire and forget
        gate.SetException(std::make_exception_ptr(std::runtime_error("socket closed")));
    }
    run.Frames(2);
    // The text is that of the gate's exception, which passed through the coroutine's await. The
    // count guards against a second report from another point in the chain.
    EXPECT_EQ(log.Count("Unhandled error in asynchronous task: socket closed"), 1);
    EXPECT_EQ(log.Entries().back().level, LogLevel::Error);
}

TEST(TaskTest, SourceCompletesOnlyOnce) {
    TaskSource<int> s;
    EXPECT_TRUE(s.SetResult(1));
    EXPECT_FALSE(s.SetResult(2));
    EXPECT_FALSE(s.SetException(std::make_exception_ptr(std::runtime_error("late"))));
    // The first completion stands: the refused calls return false and leave the value 1 in place.
    EXPECT_EQ(s.task().Result(), 1);
}

Task<> AfterDelay(double s, std::vector<int>* frames) {
    co_await Delay(s);
    frames->push_back(Time::frameCount());
}

TEST(TaskTest, DelayCompletesAfterRealTimeEvenWhenGameTimeIsPaused) {
    HeadlessRunner run(0.1);
    Time::SetTimeScale(0);
    std::vector<int> frames;
    AfterDelay(0.5, &frames);
    run.Frames(7);
    // With frames of 0.1, a delay of 0.5 ends on frame 5 although game time stands still. The two
    // extra frames would show a second resumption.
    EXPECT_EQ(frames, (std::vector<int>{5}));
}

// Marks its own destruction, so a test can see a frame's locals go.
struct Witness {
    bool* gone;
    ~Witness() { *gone = true; }
};

Task<> WaitsHolding(Task<> reply, bool* gone, bool* resumed) {
    // This local lives in the coroutine frame, so its destructor sets the flag just when that
    // frame is destroyed.
    Witness w{gone};
    co_await reply;
    *resumed = true;
}

TEST(TaskTest, AChainStillWaitingAtResetIsDestroyedAndALateReplyResumesNothing) {
    bool gone = false, resumed = false;
    // Declared outside the block so that it outlives both the runner and the reset, and can still
    // be completed afterwards.
    TaskSource<> reply;
    {
        HeadlessRunner run;
        WaitsHolding(reply.task(), &gone, &resumed);
        run.Frame();
        EXPECT_FALSE(gone);
    }
    Engine::Reset();
    EXPECT_TRUE(gone) << "the waiting frame and what it holds are freed";

    // The reply comes after all (a worker finishing late): nothing may resume the freed frame.
    reply.SetResult();
    // A new runner supplies the frames in which a wrongly queued continuation would show itself.
    HeadlessRunner after;
    after.Frame();
    after.Frame();
    EXPECT_FALSE(resumed);
}

TEST(MainThreadQueueTest, ActionsFromManyThreadsAllRunInPostingOrderPerThread) {
    constexpr int kThreads = 8, kEach = 2000;
    // The vectors need no lock, because the worker threads only post and the actions that fill
    // them run on the main thread.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<bool> offMain{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                MainThreadQueue::Post([&, t, i] {
                    if (!MainThreadQueue::IsMainThread()) offMain = true;
                    seen[static_cast<size_t>(t)].push_back(i);
                });
        });
    for (auto& th : threads) th.join();
    // All threads have been joined, so each of the 8 * 2000 = 16000 actions must be waiting and
    // none may have run.
    EXPECT_EQ(MainThreadQueue::pendingCount(), static_cast<size_t>(kThreads * kEach));
    MainThreadQueue::RunPending();
    EXPECT_FALSE(offMain);
    for (auto& s : seen) {
        ASSERT_EQ(s.size(), static_cast<size_t>(kEach));
        // Each thread posted rising numbers, so a sorted list of full length means its order was
        // kept. Order between threads is left open.
        EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
    }
}

TEST(MainThreadQueueTest, PostsFromRunningActionsWaitATurnAndErrorsDoNotStopTheRest) {
    LogCapture log;
    std::vector<std::string> order;
    MainThreadQueue::Post([&] {
        order.push_back("a");
        MainThreadQueue::Post([&] { order.push_back("later"); });
    });
    MainThreadQueue::Post([] { throw std::runtime_error("bad action"); });
    // A thrown value that is not a std::exception must be contained as well, or "b" would not run.
    MainThreadQueue::Post([] { throw 7; });
    MainThreadQueue::Post([&] { order.push_back("b"); });
    MainThreadQueue::RunPending();
    // "later" was posted while this turn was running, so it is held back until the next call.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(log.Has("MainThreadQueue: bad action"));
    MainThreadQueue::RunPending();
    EXPECT_EQ(order.back(), "later");
}

}  // namespace
