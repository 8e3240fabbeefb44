#include "platform/AnalyticsUpload.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <vector>

#include "engine/Debug.h"
#include "platform/cloud/CloudFiles.h"
#include "platform/cloud/HttpWorker.h"

namespace platform {

namespace {
using json = nlohmann::json;
constexpr size_t kMaxParams = 32, kMaxName = 64, kMaxText = 256;

struct State {
    int64_t offset = 0;   // bytes of the event file the intake has accepted
    std::string batchId;  // the batch on its way, if any: lines [start, end)
    int64_t start = 0, end = 0;
};

State Load(const std::string& path) {
    State s;
    auto j = cloud::ReadPrivateJson(path, nullptr);
    if (!j || !j->is_object()) return s;
    auto num = [&](const char* k) {
        auto it = j->find(k);
        return it != j->end() && it->is_number_integer() && it->get<int64_t>() >= 0 ? it->get<int64_t>() : 0;
    };
    s.offset = num("offset");
    if (auto it = j->find("batchId"); it != j->end() && it->is_string()) {
        s.batchId = it->get<std::string>();
        s.start = num("start");
        s.end = num("end");
        if (s.end <= s.start) s.batchId.clear();
    }
    return s;
}

bool Save(const std::string& path, const State& s) {
    json j{{"offset", s.offset}};
    if (!s.batchId.empty()) {
        j["batchId"] = s.batchId;
        j["start"] = s.start;
        j["end"] = s.end;
    }
    std::string why;
    if (cloud::WritePrivateJson(path, j, &why)) return true;
    engine::Debug::LogWarning(
        fmt::format("Analytics: the upload state could not be saved ({}); uploads wait", why));
    return false;
}

std::string NewBatchId() {
    std::random_device rd;
    std::string id;
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", rd());
    return id;
}

bool IsName(const std::string& s) {
    if (s.empty() || s.size() > kMaxName) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Cuts a text to `max` bytes without splitting a UTF-8 sequence.
std::string Clip(std::string s, size_t max) {
    if (s.size() <= max) return s;
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
    return s;
}

// One line of the event file as the intake's event; nothing for a torn or foreign line.
std::optional<json> ToIntakeEvent(const std::string& line) {
    json j = json::parse(line, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto name = j.find("event");
    if (name == j.end() || !name->is_string() || !IsName(name->get<std::string>())) return std::nullopt;
    json e{{"name", name->get<std::string>()}};
    if (auto t = j.find("timestamp_ms"); t != j.end() && t->is_number_integer() && t->get<int64_t>() >= 0)
        e["time"] = t->get<int64_t>();
    json params = json::object();
    if (auto p = j.find("parameters"); p != j.end() && p->is_array()) {
        for (const json& item : *p) {
            if (params.size() >= kMaxParams) break;
            if (!item.is_object() || !item.contains("name") || !item["name"].is_string()) continue;
            std::string key = item["name"].get<std::string>();
            if (key.empty() || key.size() > kMaxName) continue;
            if (auto v = item.find("string"); v != item.end() && v->is_string())
                params[key] = Clip(v->get<std::string>(), kMaxText);
            else if (auto l = item.find("long"); l != item.end() && l->is_number_integer())
                params[key] = *l;
            else if (auto d = item.find("double"); d != item.end() && d->is_number())
                params[key] = *d;
        }
    }
    e["params"] = std::move(params);
    return e;
}

// Complete lines of the file from `from`, at most `count`; *end is where the last one ends.
std::vector<std::string> ReadLines(const std::string& path, int64_t from, int64_t to, size_t count,
                                   int64_t* end) {
    std::vector<std::string> lines;
    *end = from;
    std::ifstream in(path, std::ios::binary);
    if (!in) return lines;
    in.seekg(from);
    std::string line;
    int64_t pos = from;
    while (lines.size() < count && (to < 0 || pos < to) && std::getline(in, line)) {
        if (in.eof()) break;  // no newline after it: a line still being written
        pos += static_cast<int64_t>(line.size()) + 1;
        lines.push_back(std::move(line));
        *end = pos;
    }
    return lines;
}

int64_t FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}
}  // namespace

AnalyticsUpload::AnalyticsUpload(Options options) : o_(std::move(options)) {}

AnalyticsUpload::~AnalyticsUpload() {
    Stop();
}

void AnalyticsUpload::Start() {
    if (thread_.joinable()) return;
    stopping_ = false;
    thread_ = std::thread([this] {
        using Clock = std::chrono::steady_clock;
        auto seconds = [](double s) {
            return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
        };
        Clock::time_point lastTried{};  // long ago
        const double most = std::max(0, o_.quickRounds);
        double quick = most;  // nudged rounds that may go without the gap
        Clock::time_point earned = Clock::now();
        std::unique_lock lock(waitMutex_);
        while (!stopping_) {
            lock.unlock();
            Round round = RunOnce();
            lock.lock();
            // A round that found the services out of reach (or no session yet) spaces the nudged ones as
            // a sending one does: an offline match would otherwise knock at every event.
            if (round.accepted > 0 || round.skipped > 0 || round.waiting) lastTried = Clock::now();
            if (round.waiting) quick = 0;
            auto next = Clock::now() + seconds(o_.intervalSeconds);
            wake_.wait_until(lock, next, [this] { return stopping_ || nudged_; });
            // Sent as they happen, the last round at quit usually finds nothing left to do, instead of
            // holding the exit for its disk flushes and its request. Events come in bursts (a frame
            // often logs several): a moment's wait sends them as one batch. And a game logging
            // all the time sends on a nudge at most about once a gap: each round flushes the
            // upload's state to disk twice.
            if (nudged_ && !stopping_) {
                auto now = Clock::now();
                if (o_.nudgeGapSeconds > 0)
                    quick = std::min(most, quick + std::chrono::duration<double>(now - earned).count() /
                                                       o_.nudgeGapSeconds);
                earned = now;
                auto soonest = now + seconds(o_.burstSeconds);
                if (quick >= 1)
                    quick -= 1;
                else
                    soonest = std::max(soonest, lastTried + seconds(o_.nudgeGapSeconds));
                wake_.wait_until(lock, std::min(soonest, next), [this] { return stopping_; });
            }
            nudged_ = false;
        }
        lock.unlock();
        RunOnce();
    });
}

void AnalyticsUpload::Nudge() {
    {
        std::lock_guard lock(waitMutex_);
        if (nudged_) return;
        nudged_ = true;
    }
    wake_.notify_all();
}

void AnalyticsUpload::RequestStop() {
    {
        std::lock_guard lock(waitMutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

void AnalyticsUpload::Stop() {
    RequestStop();
    if (thread_.joinable()) thread_.join();
}

void AnalyticsUpload::SetAddress(std::string address) {
    std::lock_guard lock(addressMutex_);
    o_.address = std::move(address);
}

AnalyticsUpload::Round AnalyticsUpload::RunOnce() {
    std::lock_guard run(runMutex_);
    std::string address;
    {
        std::lock_guard lock(addressMutex_);
        address = o_.address;
    }
    Round round;
    State s = Load(o_.stateFile);
    int64_t size = FileSize(o_.eventFile);
    if (size < 0) return round;
    if (size < s.offset || size < s.end) s = State{};  // the file was replaced: start over with it

    for (int batches = 0; batches < 50; ++batches) {
        if (s.batchId.empty()) {
            int64_t end = 0;
            auto lines = ReadLines(o_.eventFile, s.offset, -1, o_.batchSize, &end);
            if (lines.empty()) break;
            s.batchId = NewBatchId();
            s.start = s.offset;
            s.end = end;
            // Named on disk before it leaves: a kill after this point resends this very batch.
            if (!Save(o_.stateFile, s)) {
                round.waiting = true;
                break;
            }
        }
        int64_t end = 0;
        auto lines = ReadLines(o_.eventFile, s.start, s.end, SIZE_MAX, &end);
        json events = json::array();
        for (auto& l : lines) {
            if (auto e = ToIntakeEvent(l))
                events.push_back(std::move(*e));
            else
                ++round.skipped;
        }
        if (!events.empty()) {
            std::string token = o_.token ? o_.token() : std::string();
            if (token.empty()) {
                round.waiting = true;
                break;
            }
            auto req = cloud::HttpRequest::Post(address + "/analytics/v1/events",
                                                json{{"batchId", s.batchId}, {"events", events}}.dump(
                                                    -1, ' ', false, json::error_handler_t::replace),
                                                token);
            req.totalTimeoutMs = o_.timeoutMs;
            req.connectTimeoutMs = std::min(o_.timeoutMs, 2000L);
            auto r = cloud::HttpWorker::Perform(req);
            if (r.status == 200) {
                round.accepted += events.size();
            } else if (r.status == 400 || r.status == 413) {
                engine::Debug::LogError(
                    fmt::format("Analytics: the intake refused a batch of {} events ({}); it is skipped",
                                events.size(), r.status));
                round.skipped += events.size();
            } else {
                round.waiting = true;
                break;
            }
        }
        s.offset = s.end;
        s.batchId.clear();
        if (!Save(o_.stateFile, s)) {
            round.waiting = true;
            break;
        }
    }
    return round;
}

}  // namespace platform
