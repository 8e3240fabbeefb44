/*
 * Runs HTTP requests one at a time on a worker thread that is started by the first Post and ended
 * by Stop. Jobs wait in a queue guarded by the state's mutex; the worker takes one, runs it
 * unlocked and hands the result to the job's callback. Perform skips the queue and blocks the
 * calling thread instead. RequestOnMainThread adds the hop back, so its callers never run code on
 * the worker.
 */
#include "platform/cloud/HttpWorker.h"

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/MainThreadQueue.h"
#include "engine/web/HttpClient.h"

namespace platform::cloud {

namespace {
constexpr size_t kMaxBody = 1 << 20;

struct Job {
    HttpRequest request;
    std::function<void(HttpResult)> done;
    bool connectOnly = false;
};

// Shared by the worker and Perform. With a null `abort`, as Perform passes, the request ends only
// by its answer, a failure or its timeouts.
HttpResult Run(engine::HttpClient& client, const HttpRequest& r, const std::atomic<bool>* abort) {
    engine::HttpClient::Request q;
    q.method = r.method;
    q.url = r.url;
    q.connectTimeoutMs = r.connectTimeoutMs;
    q.totalTimeoutMs = r.totalTimeoutMs;
    q.maxBodyBytes = kMaxBody;
    q.headers.emplace_back("Accept", "application/json");
    if (!r.bearerToken.empty()) q.headers.emplace_back("Authorization", "Bearer " + r.bearerToken);
    if (r.method == "POST") {
        q.headers.emplace_back("Content-Type", "application/json");
        q.body = r.body;
    }
    if (abort) q.progress = [abort](long long, long long) { return !abort->load(); };
    engine::HttpClient::Response answer = client.Perform(q);
    for (auto& [name, value] : q.headers)
        if (name == "Authorization") std::fill(value.begin(), value.end(), '\0');
    HttpResult out;
    // An error status such as 404 is passed on with its body for the caller to judge. An answer
    // over the size limit leaves status at 0, so callers treat it like services that were not
    // reached.
    if (answer.ok()) {
        out.status = answer.status;
        out.body = std::move(answer.body);
    } else if (answer.failure == engine::HttpClient::Failure::TooBig) {
        out.error = "the answer is larger than 1 MiB";
    } else {
        out.error = std::move(answer.error);
        out.refused = answer.failure == engine::HttpClient::Failure::Refused;
    }
    return out;
}
}  // namespace

// The mutex guards the queue and `stopping`. `abort` is atomic because a running transfer polls it
// without the lock.
struct HttpWorker::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::thread thread;
    bool stopping = false;
    std::atomic<bool> abort{false};
};

HttpWorker::HttpWorker() : s_(new State) {}

HttpWorker::~HttpWorker() {
    Stop();
    delete s_;
}

HttpWorker& HttpWorker::Shared() {
    static HttpWorker worker;
    return worker;
}

HttpResult HttpWorker::Perform(const HttpRequest& request) {
    // One client a calling thread: a thread that asks again (the analytics upload's rounds, a
    // messaging thread) reuses its connection instead of opening one for every request.
    thread_local engine::HttpClient client;
    return Run(client, request, nullptr);
}

// Queued like a request, so it waits behind the jobs already posted.
void HttpWorker::Preconnect(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    r.connectTimeoutMs = 2000;
    Post(std::move(r), nullptr, true);
}

void HttpWorker::Post(HttpRequest request, std::function<void(HttpResult)> done) {
    Post(std::move(request), std::move(done), false);
}

void HttpWorker::Post(HttpRequest request, std::function<void(HttpResult)> done, bool connectOnly) {
    std::lock_guard lock(s_->mutex);
    s_->jobs.push_back({std::move(request), std::move(done), connectOnly});
    // True before the first job and again after Stop has joined the thread. Both flags are cleared
    // before the new thread starts, or it would quit at once.
    if (!s_->thread.joinable()) {
        s_->stopping = false;
        s_->abort = false;
        s_->thread = std::thread([s = s_] {
            engine::HttpClient client;  // kept for the thread's life: its connection is reused
            while (true) {
                Job job;
                {
                    std::unique_lock lock(s->mutex);
                    // The condition is tested before sleeping, so a job posted before the thread
                    // gets here is not missed.
                    s->wake.wait(lock, [&] { return s->stopping || !s->jobs.empty(); });
                    if (s->stopping) break;
                    job = std::move(s->jobs.front());
                    s->jobs.pop_front();
                }
                if (job.connectOnly) {
                    client.Preconnect(job.request.url, job.request.connectTimeoutMs, nullptr,
                                      [s] { return !s->abort.load(); });
                    continue;
                }
                HttpResult r = Run(client, job.request, &s->abort);
                // Called without the lock, so a callback may post again. It must not call Stop,
                // which would make the thread join itself, nor throw, which would end the process.
                if (job.done) job.done(std::move(r));
            }
        });
    }
    s_->wake.notify_one();
}

void HttpWorker::Stop() {
    std::deque<Job> dropped;
    {
        std::lock_guard lock(s_->mutex);
        if (!s_->thread.joinable()) return;
        s_->stopping = true;
        s_->abort = true;
        dropped.swap(s_->jobs);
    }
    // The lock is released by now: the worker needs it to wake and see `stopping`, so joining
    // while holding it would hang.
    s_->wake.notify_all();
    s_->thread.join();
    // These callbacks run on the thread that called Stop, after the worker has ended.
    for (auto& j : dropped)
        if (j.done) j.done(HttpResult{0, {}, "the services client stopped"});
}

void RequestOnMainThread(HttpRequest request, std::function<void(HttpResult)> onMain) {
    // Both lambdas are mutable so that the callback and the body are moved along, not copied. That
    // makes each good for a single call.
    HttpWorker::Shared().Post(std::move(request), [onMain = std::move(onMain)](HttpResult r) mutable {
        engine::MainThreadQueue::Post(
            [onMain = std::move(onMain), r = std::move(r)]() mutable { onMain(std::move(r)); });
    });
}

}  // namespace platform::cloud
