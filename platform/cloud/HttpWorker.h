#pragma once
// The cloud clients' HTTP: one worker thread with one HTTP client, so requests to the services go
// out one after another over a kept connection and the frame loop never waits on the network.
// Completion callbacks run on the worker thread; clients hand results to the main thread themselves.
#include <algorithm>
#include <functional>
#include <string>

#include "engine/web/PercentEncoding.h"

namespace platform::cloud {

struct HttpRequest {
    std::string method = "GET";  // GET, POST or DELETE
    std::string url;
    std::string body;         // JSON, for POST
    std::string bearerToken;  // sent as Authorization; never logged
    long connectTimeoutMs = 3000;
    long totalTimeoutMs = 10000;

    static HttpRequest Post(std::string url, std::string body, std::string token = {}) {
        HttpRequest r;
        r.method = "POST";
        r.url = std::move(url);
        r.body = std::move(body);
        r.bearerToken = std::move(token);
        return r;
    }
    static HttpRequest Get(std::string url, long totalTimeoutMs = 10000) {
        HttpRequest r;
        r.url = std::move(url);
        r.totalTimeoutMs = totalTimeoutMs;
        r.connectTimeoutMs = std::min(r.connectTimeoutMs, totalTimeoutMs);
        return r;
    }
};

struct HttpResult {
    long status = 0;  // 0: no HTTP answer
    std::string body;
    std::string error;     // the transport's reason when status is 0
    bool refused = false;  // nothing listens at the address: the connection was refused
    bool reached() const { return status != 0; }
};

class HttpWorker {
public:
    // The worker every cloud client shares; its thread starts with the first request.
    static HttpWorker& Shared();
    void Post(HttpRequest request, std::function<void(HttpResult)> done);
    // Starts the thread and opens its connection to the server of `url` now, so the first request
    // there does not wait for them. Nothing is sent; a failure is forgotten.
    void Preconnect(std::string url);
    // Runs `request` on the calling thread (for probes before the game starts and for tools).
    static HttpResult Perform(const HttpRequest& request);
    // Aborts the transfer under way, drops the queue (their callbacks get status 0) and joins the
    // thread. Posting again starts a new one.
    void Stop();
    ~HttpWorker();

    struct State;

private:
    HttpWorker();
    void Post(HttpRequest request, std::function<void(HttpResult)> done, bool connectOnly);
    State* s_;
};

// Sends `request` on the shared worker and runs `onMain` with its result on the main thread, through
// the engine's main-thread queue.
void RequestOnMainThread(HttpRequest request, std::function<void(HttpResult)> onMain);

// Safe as a path segment or a query or mailto value.
using engine::PercentEncode;

}  // namespace platform::cloud
