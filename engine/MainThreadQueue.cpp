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
struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> actions;
    std::atomic<uint64_t> fromOthers{0};
    std::condition_variable posted;  // signalled on each post from another thread
};
Queue& Q() {
    return EngineContext::State<Queue>();
}
// Which thread is the main one is a fact about the process, not engine state: it outlives resets.
std::thread::id& MainThread() {
    static std::thread::id id = std::this_thread::get_id();
    return id;
}
}  // namespace

void MainThreadQueue::Post(std::function<void()> action) {
    if (!action) return;
    Queue& q = Q();
    {
        std::lock_guard lock(q.mutex);
        q.actions.push_back(std::move(action));
        if (IsMainThread()) return;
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
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(Q().mutex);
        batch.swap(Q().actions);
    }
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
    std::lock_guard lock(Q().mutex);
    Q().actions.clear();
}

}  // namespace engine
