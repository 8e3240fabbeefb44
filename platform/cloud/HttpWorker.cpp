#include "platform/cloud/HttpWorker.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/MainThreadQueue.h"

namespace platform::cloud {

namespace {
constexpr size_t kMaxBody = 1 << 20;

struct Job {
    HttpRequest request;
    std::function<void(HttpResult)> done;
};

struct Transfer {
    std::string body;
    bool tooBig = false;
    const std::atomic<bool>* abort = nullptr;
};

size_t OnData(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    if (t->body.size() + size * n > kMaxBody) {
        t->tooBig = true;
        return 0;
    }
    t->body.append(data, size * n);
    return size * n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->abort && t->abort->load() ? 1 : 0;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResult Run(CURL* c, const HttpRequest& r, const std::atomic<bool>* abort) {
    curl_easy_reset(c);
    Transfer t;
    t.abort = abort;
    char err[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, r.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, r.totalTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: application/json");
    std::string auth;
    if (!r.bearerToken.empty()) {
        auth = "Authorization: Bearer " + r.bearerToken;
        headers = curl_slist_append(headers, auth.c_str());
    }
    if (r.method == "POST") {
        headers = curl_slist_append(headers, "Content-Type: application/json");
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, r.body.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    } else if (r.method == "DELETE") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "DELETE");
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    CURLcode rc = curl_easy_perform(c);
    HttpResult out;
    if (rc == CURLE_OK) {
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &out.status);
        out.body = std::move(t.body);
    } else if (t.tooBig) {
        out.error = "the answer is larger than 1 MiB";
    } else {
        out.error = err[0] ? err : curl_easy_strerror(rc);
        out.refused = rc == CURLE_COULDNT_CONNECT;
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    if (!auth.empty()) std::fill(auth.begin(), auth.end(), '\0');
    return out;
}
}  // namespace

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
    GlobalInit();
    CURL* c = curl_easy_init();
    if (!c) return HttpResult{0, {}, "libcurl could not start a transfer"};
    HttpResult r = Run(c, request, nullptr);
    curl_easy_cleanup(c);
    return r;
}

void HttpWorker::Post(HttpRequest request, std::function<void(HttpResult)> done) {
    std::lock_guard lock(s_->mutex);
    s_->jobs.push_back({std::move(request), std::move(done)});
    if (!s_->thread.joinable()) {
        GlobalInit();
        s_->stopping = false;
        s_->abort = false;
        s_->thread = std::thread([s = s_] {
            CURL* c = curl_easy_init();  // kept for the thread's life: its connection is reused
            while (true) {
                Job job;
                {
                    std::unique_lock lock(s->mutex);
                    s->wake.wait(lock, [&] { return s->stopping || !s->jobs.empty(); });
                    if (s->stopping) break;
                    job = std::move(s->jobs.front());
                    s->jobs.pop_front();
                }
                HttpResult r = c ? Run(c, job.request, &s->abort)
                                 : HttpResult{0, {}, "libcurl could not start a transfer"};
                if (job.done) job.done(std::move(r));
            }
            if (c) curl_easy_cleanup(c);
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
    s_->wake.notify_all();
    s_->thread.join();
    for (auto& j : dropped)
        if (j.done) j.done(HttpResult{0, {}, "the services client stopped"});
}

void RequestOnMainThread(HttpRequest request, std::function<void(HttpResult)> onMain) {
    HttpWorker::Shared().Post(std::move(request), [onMain = std::move(onMain)](HttpResult r) mutable {
        engine::MainThreadQueue::Post(
            [onMain = std::move(onMain), r = std::move(r)]() mutable { onMain(std::move(r)); });
    });
}

std::string PercentEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace platform::cloud
