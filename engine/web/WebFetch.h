#pragma once
// One HTTP(S) or file GET, run on a worker thread so the frame loop never blocks on the network. A
// routine waits for it with `co_await WaitUntil([&] { return fetch.isDone(); })`. Destroying a fetch
// that is still running aborts the transfer without waiting for the worker, so a routine stopped with its
// component releases its request on every path: the transfer ends at the worker's next progress check
// and nothing of it reaches the caller. Results are read on the thread that made the fetch.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class WebFetch {
public:
    enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

    struct Options {
        long connectTimeoutMs = 5000;
        long totalTimeoutMs = 15000;
        size_t maxBodyBytes = 32u << 20;  // bigger bodies end the transfer as a data error
    };

    // Starts the GET at once. http, https and file addresses; any other scheme is a connection error.
    explicit WebFetch(std::string url);
    WebFetch(std::string url, Options options);
    ~WebFetch();
    WebFetch(const WebFetch&) = delete;
    WebFetch& operator=(const WebFetch&) = delete;

    bool isDone() const;
    Result result() const;             // InProgress until done
    const std::string& error() const;  // the failure's text; empty on success
    long responseCode() const;         // 0 when no HTTP answer came
    const std::vector<uint8_t>& data() const;
    std::string text() const;  // the body as text

    // Blocks until done: for tests and tools, never for frame code.
    void Wait() const;

    // Fetches run on worker threads that stay a while for the next one (keeping their connection to
    // the server they last spoke to). How many there are now, busy or waiting; and how long an idle
    // one waits before it ends (30 s unless set).
    static size_t workerCount();
    // A worker connects to the server of `url` (http or https) now and waits with that connection,
    // so the first fetch from there does not wait for the worker's start and the connection. Nothing
    // is sent; a failure is forgotten (that fetch then connects by itself).
    static void Preconnect(std::string url);
    static void SetWorkerIdleTime(std::chrono::milliseconds idle);

    struct State;  // shared with the worker thread

private:
    std::shared_ptr<State> state_;
};

}  // namespace engine
