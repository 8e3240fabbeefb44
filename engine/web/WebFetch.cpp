#include "engine/web/WebFetch.h"

#include <fmt/format.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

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

void Run(WebFetch::State* s) {
    Result r = Result::Success;
    std::string error;
    long code = 0;
    if (!AllowedScheme(s->url)) {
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
        HttpClient::Response answer = HttpClient().Perform(request);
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
    MainThreadQueue::WakeFromOtherThread();
}

}  // namespace

WebFetch::WebFetch(std::string url) : WebFetch(std::move(url), Options{}) {}

WebFetch::WebFetch(std::string url, Options options) : state_(std::make_shared<State>()) {
    state_->url = std::move(url);
    state_->options = options;
    // The worker keeps the state alive by itself, so a fetch dropped mid-way never waits for it.
    std::thread([s = state_] { Run(s.get()); }).detach();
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

void WebFetch::Wait() const {
    std::unique_lock lock(state_->mutex);
    state_->doneCv.wait(lock, [&] { return state_->done.load(); });
}

}  // namespace engine
