/*
 * Starts a thread for each job and keeps its handle in one list behind a mutex, built at first
 * use. When that list is destroyed at program exit it joins the threads, so exit waits for
 * unfinished jobs.
 */
#include "platform/Background.h"

#include <list>
#include <mutex>
#include <thread>

#include "engine/MainThreadQueue.h"

namespace platform {

namespace {
struct Jobs {
    std::mutex mutex;
    std::list<std::thread> threads;
    Jobs() { engine::MainThreadQueue::pendingCount(); }  // the queue's storage outlives this
    ~Jobs() {
        std::list<std::thread> all;
        {
            std::lock_guard lock(mutex);
            all.swap(threads);
        }
        for (auto& t : all)
            if (t.joinable()) t.join();
    }
};
Jobs& J() {
    static Jobs jobs;
    return jobs;
}
}  // namespace

void RunInBackground(std::function<void()> job) {
    Jobs& jobs = J();
    std::lock_guard lock(jobs.mutex);
    jobs.threads.emplace_back(std::move(job));
}

}  // namespace platform
