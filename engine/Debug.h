#pragma once
// The engine log. Every line goes to the enabled sinks: the console, a file under the data folder and
// an in-memory capture that tests and scripts read. Safe to call from any thread.
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Debug {
public:
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);
    // Writes the exception's message as an error line, prefixed by its context when one is given.
    static void LogException(const std::exception& e, std::string_view context = {});
    static void LogException(std::exception_ptr e, std::string_view context = {});
    static void Write(LogLevel level, std::string_view text);

    static void SetConsoleEnabled(bool on);
    // Appends every following line to this file; an empty path closes it. False when it can't be
    // opened, which is said once (as a warning, so on the console) for that path. The file is rotated
    // by size: when a line would take it past the limit it becomes "<path>.1", the older ones move up
    // to "<path>.<kept>", and the oldest goes.
    static bool SetLogFile(const std::string& path);
    static void SetLogRotation(size_t maxBytes, int keptFiles);  // 1 MiB and 3 unless told
    static constexpr size_t kDefaultLogBytes = 1 << 20;
    static constexpr int kDefaultKeptLogs = 3;

    // A value for a log line: as it is when short, else its first `limit` bytes (never splitting a
    // UTF-8 character) and "... (N bytes)", so a huge saved text can't swell the log.
    static std::string Shorten(std::string_view value, size_t limit = kShortenLimit);
    static constexpr size_t kShortenLimit = 512;

    // Every line written so far, in order (the capture keeps the most recent lines only when huge).
    static std::vector<LogEntry> Lines();
    static size_t LineCount();  // a running total, never reset: use it as a position in the log
    static std::vector<LogEntry> LinesSince(size_t position);
    static void ClearCapture();
};

// Collects what is logged from its creation on; tests use it to check exact lines.
class LogCapture {
public:
    LogCapture();
    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Texts() const;
    bool Contains(std::string_view fragment) const;  // a line that contains the fragment
    bool Has(std::string_view line) const;           // a line equal to it
    int Count(std::string_view line) const;
    int CountContaining(std::string_view fragment) const;
    void Reset();

private:
    size_t start_;
};

}  // namespace engine
