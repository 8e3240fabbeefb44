#include "engine/Debug.h"

#include <cstdio>
#include <deque>

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;
    bool console = true;
    std::FILE* file = nullptr;
    std::deque<LogEntry> lines;
    size_t dropped = 0;  // lines let go from the front of the capture
};

LogState& State() {
    static LogState s;
    return s;
}

constexpr size_t kMaxCaptured = 200000;
}  // namespace

void Debug::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    const char* tag = level == LogLevel::Info ? "" : level == LogLevel::Warning ? "[warning] " : "[error] ";
    if (s.console) {
        std::fprintf(level == LogLevel::Info ? stdout : stderr, "%s%.*s\n", tag,
                     static_cast<int>(text.size()), text.data());
        std::fflush(level == LogLevel::Info ? stdout : stderr);
    }
    if (s.file) {
        std::fprintf(s.file, "%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
        std::fflush(s.file);
    }
    s.lines.push_back({level, std::string(text)});
    if (s.lines.size() > kMaxCaptured) {
        s.lines.pop_front();
        ++s.dropped;
    }
}

void Debug::Log(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Debug::LogWarning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Debug::LogError(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Debug::LogException(const std::exception& e, std::string_view context) {
    if (context.empty()) {
        Write(LogLevel::Error, e.what());
    } else {
        Write(LogLevel::Error, std::string(context) + e.what());
    }
}

void Debug::LogException(std::exception_ptr e, std::string_view context) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        LogException(ex, context);
    } catch (...) {
        Write(LogLevel::Error, std::string(context) + "unknown error");
    }
}

void Debug::SetConsoleEnabled(bool on) {
    std::lock_guard lock(State().mutex);
    State().console = on;
}

bool Debug::SetLogFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

std::vector<LogEntry> Debug::Lines() {
    return LinesSince(0);
}

size_t Debug::LineCount() {
    std::lock_guard lock(State().mutex);
    return State().dropped + State().lines.size();
}

std::vector<LogEntry> Debug::LinesSince(size_t position) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    size_t first = position > s.dropped ? position - s.dropped : 0;
    if (first >= s.lines.size()) return {};
    return std::vector<LogEntry>(s.lines.begin() + static_cast<std::ptrdiff_t>(first), s.lines.end());
}

void Debug::ClearCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.dropped += s.lines.size();
    s.lines.clear();
}

LogCapture::LogCapture() : start_(Debug::LineCount()) {}
std::vector<LogEntry> LogCapture::Entries() const {
    return Debug::LinesSince(start_);
}
std::vector<std::string> LogCapture::Texts() const {
    std::vector<std::string> out;
    for (auto& e : Entries()) out.push_back(e.text);
    return out;
}
bool LogCapture::Contains(std::string_view fragment) const {
    return CountContaining(fragment) > 0;
}
bool LogCapture::Has(std::string_view line) const {
    return Count(line) > 0;
}
int LogCapture::Count(std::string_view line) const {
    int n = 0;
    for (auto& e : Entries()) n += e.text == line;
    return n;
}
int LogCapture::CountContaining(std::string_view fragment) const {
    int n = 0;
    for (auto& e : Entries()) n += e.text.find(fragment) != std::string::npos;
    return n;
}
void LogCapture::Reset() {
    start_ = Debug::LineCount();
}

}  // namespace engine
