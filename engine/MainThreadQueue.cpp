#include "engine/MainThreadQueue.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Debug.h"
#include "engine/EngineContext.h"

namespace engine {

namespace {
// The queue itself lives as long as the process, not one engine context: another thread (a probe,
// a download) may be posting at the very moment of a reset, already holding the queue, and must
// find it alive. What a context owns is what is queued; a reset drops that (see Contents).
struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> actions;
    // Whether `actions` holds anything: most frames have nothing queued and need not take the lock
    // to find out. Written under the lock; a post racing with the check runs next frame, as it would
    // when it came just after the lock was let go.
    std::atomic<bool> any{false};
    std::atomic<uint64_t> fromOthers{0};
    std::condition_variable posted;  // signalled on each post from another thread
};
Queue& Q() {
    static Queue* q = new Queue;  // never destroyed: posts may come during the exit's teardown
    return *q;
}
// Takes everything queued. The actions are destroyed by the caller, outside the lock: dropping one
// can drop the last owner of something that posts again.
std::vector<std::function<void()>> TakeAll() {
    std::vector<std::function<void()>> taken;
    std::lock_guard lock(Q().mutex);
    taken.swap(Q().actions);
    Q().any.store(false, std::memory_order_relaxed);
    return taken;
}
// The current context's share of the queue: a reset destroys it, and with it what was queued, as it
// destroys every other part's state. What is posted while that goes waits for the fresh context.
struct Contents {
    ~Contents() { TakeAll(); }
};
// Which thread is the main one is a fact about the process, not engine state: it outlives resets.
std::thread::id& MainThread() {
    static std::thread::id id = std::this_thread::get_id();
    return id;
}
}  // namespace

void MainThreadQueue::Post(std::function<void()> action) {
    if (!action) return;
    EngineContext::State<Contents>();
    Queue& q = Q();
    {
        std::lock_guard lock(q.mutex);
        q.actions.push_back(std::move(action));
        q.any.store(true, std::memory_order_release);
        if (IsMainThread()) return;
        ++q.fromOthers;
    }
    q.posted.notify_all();
}

void MainThreadQueue::WakeFromOtherThread() {
    Queue& q = Q();
    {
        // Under the lock: a waiter between its check and its sleep must not miss the signal.
        std::lock_guard lock(q.mutex);
        ++q.fromOthers;
    }
    q.posted.notify_all();
}

bool MainThreadQueue::WaitForPostFromOtherThread(uint64_t seen,
                                                 std::chrono::steady_clock::time_point deadline) {
    Queue& q = Q();
    std::unique_lock lock(q.mutex);
    return q.posted.wait_until(lock, deadline, [&] { return q.fromOthers.load() != seen; });
}

uint64_t MainThreadQueue::postedFromOtherThreads() {
    return Q().fromOthers.load();
}

void MainThreadQueue::RunPending() {
    if (!Q().any.load(std::memory_order_acquire)) return;
    std::vector<std::function<void()>> batch = TakeAll();
    for (auto& a : batch) {
        try {
            a();
        } catch (const std::exception& e) {
            Debug::LogException(e, "MainThreadQueue: ");
        } catch (...) {
            // Anything else thrown must not take the frame loop down with it either.
            Debug::LogError("MainThreadQueue: unknown error");
        }
    }
}

size_t MainThreadQueue::pendingCount() {
    std::lock_guard lock(Q().mutex);
    return Q().actions.size();
}

bool MainThreadQueue::IsMainThread() {
    return std::this_thread::get_id() == MainThread();
}
void MainThreadQueue::MarkMainThread() {
    MainThread() = std::this_thread::get_id();
}

void MainThreadQueue::Clear() {
    TakeAll();
}

}  // namespace engine
