#pragma once
// The analytics SDK stand-in. It keeps every event it is given (name and typed parameters) so tests
// can read them, and appends each as one JSON line to "analytics-events.jsonl" in the data folder,
// from where a later upload picks them up. Lines are written whole: an append the disk refuses is
// taken back and warned about once, and a torn last line left by a crash is cut before the next
// append, so every line of the file is valid JSON. Safe to call from any thread.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, int64_t, double> value;

    static AnalyticsParameter Text(std::string name, std::string v) {
        return {std::move(name), std::move(v)};
    }
    static AnalyticsParameter Integer(std::string name, int64_t v) { return {std::move(name), v}; }
    static AnalyticsParameter Double(std::string name, double v) { return {std::move(name), v}; }
    bool operator==(const AnalyticsParameter&) const = default;
};

struct AnalyticsEvent {
    std::string name;
    bool withParameters = false;  // which of the two operations sent it (an empty list still counts)
    std::vector<AnalyticsParameter> parameters;
};

class Analytics {
public:
    // An event by name alone.
    static void LogEvent(const std::string& name);
    // An event with a parameter list, which may be empty.
    static void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters);

    // Events given since the last clear, oldest first; the most recent 10000 are kept in memory
    // (the file keeps them all).
    static std::vector<AnalyticsEvent> Events();
    static void ClearEvents();

    // Where the JSON lines go. Empty (the default): "analytics-events.jsonl" in the data folder as
    // it is when the first event after the change arrives.
    static void SetEventFile(const std::string& path);
    static std::string EventFile();

    // Called (on the logging thread, with no lock held) after each event reached the file; an empty
    // function for none. The upload uses it to send events soon after they happen.
    static void SetWrittenListener(std::function<void()> listener);
};

}  // namespace platform
