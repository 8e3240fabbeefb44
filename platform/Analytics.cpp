#include "platform/Analytics.h"

#include <chrono>
#include <deque>
#include <fstream>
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
    bool warnedWriteFailure = false;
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

// Called with the mutex held.
void Keep(AnalyticsEvent e) {
    Store& s = S();
    if (s.file.empty())
        s.file = s.fileOverride.empty()
                     ? engine::Application::persistentDataPath() + "/analytics-events.jsonl"
                     : s.fileOverride;
    std::ofstream out(s.file, std::ios::app);
    if (out) out << Line(e) << '\n';
    if (!out && !s.warnedWriteFailure) {
        s.warnedWriteFailure = true;
        engine::Debug::LogWarning("Analytics: cannot write events to " + s.file);
    }
    s.events.push_back(std::move(e));
    while (s.events.size() > kKeptInMemory) s.events.pop_front();
}
}  // namespace

void Analytics::LogEvent(const std::string& name) {
    std::lock_guard lock(S().mutex);
    Keep({name, false, {}});
}

void Analytics::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    std::lock_guard lock(S().mutex);
    Keep({name, true, parameters});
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
    S().warnedWriteFailure = false;
}

std::string Analytics::EventFile() {
    std::lock_guard lock(S().mutex);
    return S().file;
}

}  // namespace platform
