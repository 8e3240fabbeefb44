#pragma once
// Actions posted from any thread run on the main thread at the frame loop's next turn, in order.
#include <cstdint>
#include <functional>

namespace engine {

class MainThreadQueue {
public:
    static void Post(std::function<void()> action);
    // Frame loop only: runs what was posted before this call; actions they post wait a turn.
    static void RunPending();
    static size_t pendingCount();
    // How many actions other threads have posted so far (answers arriving from outside the frame
    // loop); only ever grows.
    static uint64_t postedFromOtherThreads();
    static bool IsMainThread();
    static void MarkMainThread();  // the thread that runs the frame loop
    static void Clear();
};

}  // namespace engine
