#include "engine/web/WebFetch.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <condition_variable>
#include <mutex>
#include <thread>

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
    bool tooBig = false;
};

namespace {

using Result = WebFetch::Result;

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<WebFetch::State*>(user);
    size_t n = size * count;
    if (s->body.size() + n > s->options.maxBodyBytes) {
        s->tooBig = true;
        return 0;  // ends the transfer with a write error
    }
    s->body.insert(s->body.end(), data, data + n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<WebFetch::State*>(user)->abort ? 1 : 0;
}

bool IsDataError(CURLcode c) {
    switch (c) {
        case CURLE_WRITE_ERROR:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_FILESIZE_EXCEEDED:
            return true;
        default:
            return false;
    }
}

bool AllowedScheme(const std::string& url) {
    for (const char* p : {"http://", "https://", "file://"})
        if (url.rfind(p, 0) == 0) return true;
    return false;
}

void Run(WebFetch::State* s) {
    Result r = Result::Success;
    std::string error;
    long code = 0;
    if (!AllowedScheme(s->url)) {
        r = Result::ConnectionError;
        error = "Unsupported address";
    } else {
        CURL* c = curl_easy_init();
        if (!c) {
            r = Result::ConnectionError;
            error = "Cannot start a request";
        } else {
            char curlError[CURL_ERROR_SIZE] = {0};
            curl_easy_setopt(c, CURLOPT_URL, s->url.c_str());
            curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
            // Redirects stay on the web: a server must not send us to read local files.
            curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https,file");
            curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, s->options.connectTimeoutMs);
            curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, s->options.totalTimeoutMs);
            curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
            curl_easy_setopt(c, CURLOPT_WRITEDATA, s);
            curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
            curl_easy_setopt(c, CURLOPT_XFERINFODATA, s);
            curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curlError);
            CURLcode rc = curl_easy_perform(c);
            curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
            if (rc != CURLE_OK) {
                error = curlError[0] ? curlError : curl_easy_strerror(rc);
                if (s->tooBig) error = "Received more data than allowed";
                r = IsDataError(rc) || s->tooBig ? Result::DataProcessingError : Result::ConnectionError;
                if (rc == CURLE_ABORTED_BY_CALLBACK) error = "Request aborted";
            } else if (code >= 400) {
                r = Result::ProtocolError;
                error = fmt::format("HTTP/1.1 {}", code);
            }
            curl_easy_cleanup(c);
        }
    }
    std::lock_guard lock(s->mutex);
    s->result = r;
    s->error = std::move(error);
    s->code = code;
    s->done = true;
    s->doneCv.notify_all();
}

}  // namespace

WebFetch::WebFetch(std::string url) : WebFetch(std::move(url), Options{}) {}

WebFetch::WebFetch(std::string url, Options options) : state_(std::make_shared<State>()) {
    GlobalInit();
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
