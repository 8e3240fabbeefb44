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
    // Appends every following line to this file; an empty path closes it. False when it can't be opened.
    static bool SetLogFile(const std::string& path);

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
