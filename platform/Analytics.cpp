#include "platform/Analytics.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Debug.h"

namespace platform {

namespace {
constexpr size_t kKeptInMemory = 10000;

struct Store {
    std::mutex mutex;
    std::deque<AnalyticsEvent> events;
    std::string fileOverride;
    std::string file;  // resolved path, empty until the first write
    std::shared_ptr<const std::function<void()>> written;
};

Store& S() {
    static Store s;
    return s;
}

std::string Line(const AnalyticsEvent& e) {
    nlohmann::ordered_json j;
    j["event"] = e.name;
    j["timestamp_ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    if (e.withParameters) {
        auto params = nlohmann::ordered_json::array();
        for (auto& p : e.parameters) {
            nlohmann::ordered_json item;
            item["name"] = p.name;
            std::visit(
                [&](auto&& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::string>)
                        item["string"] = v;
                    else if constexpr (std::is_same_v<T, int64_t>)
                        item["long"] = v;
                    else
                        item["double"] = v;
                },
                p.value);
            params.push_back(std::move(item));
        }
        j["parameters"] = std::move(params);
    }
    // Invalid UTF-8 in a caller's text must not lose the event: replace it.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The event file: one JSON document a line, appended to. Each line goes out in one write() on an
// O_APPEND descriptor, so it lands whole or, on a full disk, as a torn piece that is cut off again at
// once. A file left with a torn last line by a crash (or a failed cut) is repaired before the next
// append, so every complete line of the file stays valid JSON and nothing is glued to a torn one.
class JsonLinesFile {
public:
    void SetPath(std::string path) {
        path_ = std::move(path);
        checked_ = false;
        warned_ = false;
    }
    const std::string& path() const { return path_; }

    // Called with the analytics mutex held.
    void Append(const std::string& line) {
        if (!checked_) checked_ = RepairTail();
        int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return Failed(std::strerror(errno));
        struct stat before {};
        ::fstat(fd, &before);
        std::string whole = line + '\n';
        ssize_t n;
        do {
            n = ::write(fd, whole.data(), whole.size());
        } while (n < 0 && errno == EINTR);
        std::string problem;
        if (n != static_cast<ssize_t>(whole.size())) {
            problem = n < 0 ? std::strerror(errno) : "the disk took only part of the line";
            // Take back whatever part of the line made it, so the next one starts on a clean line.
            if (n > 0 && ::ftruncate(fd, before.st_size) != 0) checked_ = false;
        }
        ::close(fd);
        if (!problem.empty()) Failed(problem);
    }

private:
    void Failed(const std::string& why) {
        if (warned_) return;
        warned_ = true;
        engine::Debug::LogWarning("Analytics: cannot write events to " + path_ + " (" + why + ")");
    }

    // Cuts a last line that has no line end. True when the file is sound (or absent).
    bool RepairTail() {
        int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return errno == ENOENT;
        struct stat st {};
        bool ok = ::fstat(fd, &st) == 0;
        off_t end = ok ? st.st_size : 0;
        char last = '\n';
        if (ok && end > 0) ok = ::pread(fd, &last, 1, end - 1) == 1;
        if (ok && last != '\n') {
            // Back to just after the last line end; a file without one is a single torn line.
            off_t keep = end - 1;
            char buf[4096];
            bool found = false;
            while (keep > 0 && !found) {
                off_t from =
                    keep > static_cast<off_t>(sizeof buf) ? keep - static_cast<off_t>(sizeof buf) : 0;
                ssize_t got = ::pread(fd, buf, static_cast<size_t>(keep - from), from);
                if (got <= 0) break;
                for (ssize_t i = got - 1; i >= 0; --i)
                    if (buf[i] == '\n') {
                        keep = from + i + 1;
                        found = true;
                        break;
                    }
                if (!found) keep = from;
            }
            ok = ::ftruncate(fd, found ? keep : 0) == 0;
            if (ok)
                engine::Debug::LogWarning(fmt::format("Analytics: cut a torn last line ({} bytes) from {}",
                                                      end - (found ? keep : 0), path_));
        }
        ::close(fd);
        return ok;
    }

    std::string path_;
    bool checked_ = false;
    bool warned_ = false;
};

JsonLinesFile& EventLines() {
    static JsonLinesFile f;
    return f;
}

// Called with the mutex held.
void Keep(AnalyticsEvent e) {
    Store& s = S();
    if (s.file.empty()) {
        s.file = s.fileOverride.empty()
                     ? engine::Application::persistentDataPath() + "/analytics-events.jsonl"
                     : s.fileOverride;
        EventLines().SetPath(s.file);
    }
    EventLines().Append(Line(e));
    s.events.push_back(std::move(e));
    while (s.events.size() > kKeptInMemory) s.events.pop_front();
}
}  // namespace

namespace {
void KeepAndTell(AnalyticsEvent e) {
    std::shared_ptr<const std::function<void()>> written;
    {
        std::lock_guard lock(S().mutex);
        Keep(std::move(e));
        written = S().written;
    }
    if (written && *written) (*written)();
}
}  // namespace

void Analytics::LogEvent(const std::string& name) {
    KeepAndTell({name, false, {}});
}

void Analytics::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    KeepAndTell({name, true, parameters});
}

void Analytics::SetWrittenListener(std::function<void()> listener) {
    std::lock_guard lock(S().mutex);
    S().written = listener ? std::make_shared<const std::function<void()>>(std::move(listener)) : nullptr;
}

std::vector<AnalyticsEvent> Analytics::Events() {
    std::lock_guard lock(S().mutex);
    return {S().events.begin(), S().events.end()};
}

void Analytics::ClearEvents() {
    std::lock_guard lock(S().mutex);
    S().events.clear();
}

void Analytics::SetEventFile(const std::string& path) {
    std::lock_guard lock(S().mutex);
    S().fileOverride = path;
    S().file.clear();
}

std::string Analytics::EventFile() {
    std::lock_guard lock(S().mutex);
    return S().file;
}

}  // namespace platform
