#pragma once
// Actions posted from any thread run on the main thread at the frame loop's next turn, in order.
#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

class MainThreadQueue {
public:
    static void Post(std::function<void()> action);
    // Frame loop only: runs what was posted before this call; actions they post wait a turn.
    static void RunPending();
    static size_t pendingCount();
    // From a worker whose answer the frame loop picks up by looking (a flag, a finished request):
    // counts as an answer arriving, without queuing anything, so a loop that waits for answers
    // goes on at once instead of at its next turn.
    static void WakeFromOtherThread();
    // How many actions other threads have posted so far, wakes included (answers arriving from
    // outside the frame loop); only ever grows.
    static uint64_t postedFromOtherThreads();
    // Waits until postedFromOtherThreads() is no longer `seen`, or until `deadline`; true when
    // something was posted.
    static bool WaitForPostFromOtherThread(uint64_t seen, std::chrono::steady_clock::time_point deadline);
    static bool IsMainThread();
    static void MarkMainThread();  // the thread that runs the frame loop
    static void Clear();
};

}  // namespace engine
