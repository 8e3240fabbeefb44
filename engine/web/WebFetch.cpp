#include "engine/web/WebFetch.h"

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/MainThreadQueue.h"
#include "engine/web/HttpClient.h"

namespace engine {

struct WebFetch::State {
    std::string url;
    Options options;
    std::atomic<bool> abort{false};
    mutable std::mutex mutex;
    mutable std::condition_variable doneCv;
    std::atomic<bool> done{false};
    Result result = Result::InProgress;
    std::string error;
    long code = 0;
    std::vector<uint8_t> body;
    bool connectOnly = false;  // Preconnect: nobody waits for it
};

namespace {

using Result = WebFetch::Result;

bool AllowedScheme(const std::string& url) {
    for (const char* p : {"http://", "https://", "file://"})
        if (url.rfind(p, 0) == 0) return true;
    return false;
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A file:// address: "file:///path" or "file://localhost/path", %XX decoded. Nothing but this machine.
Result ReadLocalFile(WebFetch::State* s, std::string* error) {
    std::string rest = s->url.substr(7);
    if (rest.rfind("localhost/", 0) == 0) rest.erase(0, 9);
    if (rest.empty() || rest[0] != '/') {
        *error = "Only files on this machine can be read";
        return Result::ConnectionError;
    }
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        int hi = 0, lo = 0;
        if (rest[i] == '%' && i + 2 < rest.size() && (hi = Hex(rest[i + 1])) >= 0 &&
            (lo = Hex(rest[i + 2])) >= 0) {
            path += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            path += rest[i];
        }
    }
    if (path.find('\0') != std::string::npos) {
        *error = "Unsupported address";
        return Result::ConnectionError;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = fmt::format("Couldn't open file {}: {}", path, std::strerror(errno));
        return Result::ConnectionError;
    }
    char buffer[64 * 1024];
    while (in) {
        in.read(buffer, sizeof buffer);
        auto n = static_cast<size_t>(in.gcount());
        if (s->body.size() + n > s->options.maxBodyBytes) {
            *error = "Received more data than allowed";
            return Result::DataProcessingError;
        }
        s->body.insert(s->body.end(), buffer, buffer + n);
        if (s->abort) {
            *error = "Request aborted";
            return Result::ConnectionError;
        }
    }
    if (in.bad()) {
        *error = fmt::format("Couldn't read file {}", path);
        return Result::DataProcessingError;
    }
    return Result::Success;
}

bool IsDataError(HttpClient::Failure f) {
    using F = HttpClient::Failure;
    return f == F::BrokenBody || f == F::Encoding || f == F::TooBig;
}

void Finish(WebFetch::State* s, Result r, std::string error, long code) {
    {
        std::lock_guard lock(s->mutex);
        s->result = r;
        s->error = std::move(error);
        s->code = code;
        s->done = true;
        s->doneCv.notify_all();
    }
    // Callers look at isDone() once a frame; a frame loop waiting for answers is told the result is
    // there, so it does not sleep out the rest of its turn first.
    if (!s->connectOnly) MainThreadQueue::WakeFromOtherThread();
}

struct Outcome {
    Result result = Result::Success;
    std::string error;
    long code = 0;
};

Outcome Run(WebFetch::State* s, HttpClient& client) {
    Result r = Result::Success;
    std::string error;
    long code = 0;
    if (s->connectOnly) {
        if (!client.Preconnect(s->url, s->options.connectTimeoutMs, &error, [s] { return !s->abort; }))
            r = Result::ConnectionError;
    } else if (s->abort) {  // dropped before a worker took it up
        r = Result::ConnectionError;
        error = "Request aborted";
    } else if (!AllowedScheme(s->url)) {
        r = Result::ConnectionError;
        error = "Unsupported address";
    } else if (s->url.rfind("file://", 0) == 0) {
        r = ReadLocalFile(s, &error);
    } else {
        HttpClient::Request request;
        request.url = s->url;
        request.connectTimeoutMs = s->options.connectTimeoutMs;
        request.totalTimeoutMs = s->options.totalTimeoutMs;
        request.maxBodyBytes = s->options.maxBodyBytes;
        // Redirects stay on the web (the client follows only http and https): a server must not send
        // us to read local files.
        request.maxRedirects = 5;
        request.progress = [s](long long, long long) { return !s->abort; };
        HttpClient::Response answer = client.Perform(request);
        code = answer.status;
        if (!answer.ok()) {
            error = answer.error;
            if (answer.failure == HttpClient::Failure::TooBig) error = "Received more data than allowed";
            if (answer.failure == HttpClient::Failure::Aborted) error = "Request aborted";
            r = IsDataError(answer.failure) ? Result::DataProcessingError : Result::ConnectionError;
        } else {
            s->body.assign(answer.body.begin(), answer.body.end());
            if (code >= 400) {
                r = Result::ProtocolError;
                error = fmt::format("HTTP/1.1 {}", code);
            }
        }
    }
    return {r, std::move(error), code};
}

// Fetches run on a few worker threads that stay for the next one, rather than a new thread and a new
// connection for every fetch (the connectivity probe alone comes every few seconds). Each worker has its own
// client, so its kept connection serves the next fetch to the same server; a connection that server closed in
// the meantime is replaced by a new one. A fetch never waits for another: with every worker busy, another one
// starts. The most recently idle worker takes the next fetch (its connection is the freshest), at most
// kMaxIdle wait for work, and one that waited kIdleTime for nothing ends.
constexpr size_t kMaxIdle = 4;
constexpr auto kIdleTime = std::chrono::seconds(30);

struct Worker {
    std::condition_variable wake;
    std::shared_ptr<WebFetch::State> next;  // handed over by Start, under the pool's lock
};

// The pool lives as long as the process, not as long as whatever started a fetch: workers may still
// be finishing one during the exit's teardown, and must find it alive.
struct Pool {
    std::mutex mutex;
    std::vector<Worker*> idle;  // the most recently idle last
    size_t workers = 0;
    std::chrono::milliseconds idleTime = kIdleTime;
};

Pool& P() {
    static Pool* pool = new Pool;  // never destroyed, see above
    return *pool;
}

void Work(std::shared_ptr<WebFetch::State> fetch) {
    Pool& pool = P();
    Worker self;
    std::unique_ptr<HttpClient> made;
    try {
        made = std::make_unique<HttpClient>();
    } catch (const std::exception& e) {  // out of memory or descriptors: a failed fetch, not a crash
        Finish(fetch.get(), Result::ConnectionError, fmt::format("Couldn't start the request: {}", e.what()),
               0);
        std::lock_guard lock(pool.mutex);
        --pool.workers;
        return;
    }
    HttpClient& client = *made;
    for (;;) {
        Outcome outcome = Run(fetch.get(), client);
        // This worker takes its place among the idle ones before the result is out, so a fetch that
        // its caller starts on seeing the result finds it there, with its connection.
        bool stay;
        {
            std::lock_guard lock(pool.mutex);
            stay = pool.idle.size() < kMaxIdle;
            if (stay)
                pool.idle.push_back(&self);
            else
                --pool.workers;
        }
        Finish(fetch.get(), outcome.result, std::move(outcome.error), outcome.code);
        fetch.reset();  // a fetch nobody holds any more is freed now, not when the next one comes
        if (!stay) return;
        std::unique_lock lock(pool.mutex);
        if (!self.wake.wait_for(lock, pool.idleTime, [&] { return self.next != nullptr; })) {
            std::erase(pool.idle, &self);
            --pool.workers;
            return;
        }
        fetch = std::move(self.next);
    }
}

void Start(const std::shared_ptr<WebFetch::State>& fetch) {
    Pool& pool = P();
    {
        std::lock_guard lock(pool.mutex);
        if (!pool.idle.empty()) {
            Worker* w = pool.idle.back();
            pool.idle.pop_back();
            w->next = fetch;
            w->wake.notify_one();
            return;
        }
        ++pool.workers;
    }
    try {
        // The worker keeps the state alive by itself, so a fetch dropped mid-way never waits for it.
        std::thread(Work, fetch).detach();
    } catch (const std::exception& e) {  // out of threads: a failed fetch, not a crash
        {
            std::lock_guard lock(P().mutex);
            --pool.workers;
        }
        Finish(fetch.get(), Result::ConnectionError, fmt::format("Couldn't start the request: {}", e.what()),
               0);
    }
}

}  // namespace

WebFetch::WebFetch(std::string url) : WebFetch(std::move(url), Options{}) {}

WebFetch::WebFetch(std::string url, Options options) : state_(std::make_shared<State>()) {
    state_->url = std::move(url);
    state_->options = options;
    Start(state_);
}

void WebFetch::Preconnect(std::string url) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return;
    auto s = std::make_shared<State>();
    s->url = std::move(url);
    s->options.connectTimeoutMs = 2000;
    s->connectOnly = true;
    Start(s);
}

WebFetch::~WebFetch() {
    state_->abort = true;
}

bool WebFetch::isDone() const {
    return state_->done;
}

WebFetch::Result WebFetch::result() const {
    if (!state_->done) return Result::InProgress;
    return state_->result;
}

const std::string& WebFetch::error() const {
    static const std::string none;
    return state_->done ? state_->error : none;
}

long WebFetch::responseCode() const {
    return state_->done ? state_->code : 0;
}

const std::vector<uint8_t>& WebFetch::data() const {
    static const std::vector<uint8_t> none;
    return state_->done ? state_->body : none;
}

std::string WebFetch::text() const {
    const auto& d = data();
    return std::string(d.begin(), d.end());
}

size_t WebFetch::workerCount() {
    std::lock_guard lock(P().mutex);
    return P().workers;
}

void WebFetch::SetWorkerIdleTime(std::chrono::milliseconds idle) {
    std::lock_guard lock(P().mutex);
    P().idleTime = idle;
}

void WebFetch::Wait() const {
    std::unique_lock lock(state_->mutex);
    state_->doneCv.wait(lock, [&] { return state_->done.load(); });
}

}  // namespace engine
