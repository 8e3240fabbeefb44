/*
 * Sends each log line to the console, to an optional log file that is rotated by size, and to a
 * bounded capture in memory. The logging methods all end in Write, which serves the three under
 * one mutex. Code that holds this mutex must not log through Write, since a std::mutex can't be
 * locked again by the thread that has it. Positions in the capture count lines ever written, not
 * lines still held, so a LogCapture keeps its place when old lines are let go.
 */
#include "engine/Debug.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>

#include "engine/EngineContext.h"

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;
    bool console = true;
    std::FILE* file = nullptr;
    std::string filePath;
    // The file's size when it was opened plus what has been written since; Write compares it with
    // the limit.
    size_t fileBytes = 0;
    size_t maxFileBytes = Debug::kDefaultLogBytes;
    int keptFiles = Debug::kDefaultKeptLogs;
    std::string failedPath;  // the log file last said to be unusable, so it is said once
    bool writeFailed = false;
    std::deque<LogEntry> lines;
    // Together with lines.size() this gives the number of lines ever written, so whatever removes
    // lines has to add them here.
    size_t dropped = 0;  // lines let go from the front of the capture
    ~LogState() {
        if (file) std::fclose(file);
    }
};

LogState& State() {
    return EngineContext::State<LogState>();
}

// A match logs about a hundred lines; the capture keeps the most recent hundred matches' worth, so a
// long session's memory doesn't grow with it.
constexpr size_t kMaxCaptured = 10000;

// Called with the mutex held. An open failure here is told on the console straight away: the file
// sink is gone and going through Write would take the lock again.
bool OpenLogFile(LogState& s, const char* mode) {
    s.file = std::fopen(s.filePath.c_str(), mode);
    if (!s.file) return false;
    // Moves to the end so that ftell gives the size of what is already there. A log of 300 bytes
    // opened for appending starts the count at 300.
    std::fseek(s.file, 0, SEEK_END);
    long at = std::ftell(s.file);
    s.fileBytes = at > 0 ? static_cast<size_t>(at) : 0;
    return true;
}

// Needs the mutex held and an open file. With three kept files, log.3 is removed, log.2 becomes
// log.3, log.1 becomes log.2, log becomes log.1, and an empty log is opened.
void Rotate(LogState& s) {
    std::fclose(s.file);
    s.file = nullptr;
    std::error_code ec;
    namespace fs = std::filesystem;
    auto numbered = [&](int n) { return s.filePath + "." + std::to_string(n); };
    if (s.keptFiles > 0) {
        fs::remove(numbered(s.keptFiles), ec);
        // Goes from the highest number down so that each target name has been vacated; going up
        // would overwrite files not yet moved.
        for (int n = s.keptFiles - 1; n >= 1; --n)
            if (fs::exists(numbered(n), ec)) fs::rename(numbered(n), numbered(n + 1), ec);
        fs::rename(s.filePath, numbered(1), ec);
    }
    // On failure the file stays null, and Write leaves the file out until SetLogFile opens one.
    if (!OpenLogFile(s, "w") && s.failedPath != s.filePath) {
        s.failedPath = s.filePath;
        std::fprintf(stderr,
                     "[warning] Debug: cannot open the log file %s (%s); lines go to the console only\n",
                     s.filePath.c_str(), std::strerror(errno));
    }
}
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
        size_t bytes = std::strlen(tag) + text.size() + 1;
        // Rotates before a line that would pass the limit: with a limit of 100 and 80 bytes
        // written, 20 more still fit and 21 don't. An empty file is exempt, so a line longer than
        // the limit is written whole instead of rotating for nothing.
        if (s.fileBytes > 0 && s.fileBytes + bytes > s.maxFileBytes) Rotate(s);
    }
    // Tested again because Rotate may have failed to open the new file.
    if (s.file) {
        int n = std::fprintf(s.file, "%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
        // Flushing each line brings out errors that fprintf hides while the text is only buffered,
        // such as a full disk.
        if (std::fflush(s.file) != 0 || n < 0) {
            // Only the first failure in a row is reported; a line that gets through sets the flag
            // back.
            if (!s.writeFailed) {
                s.writeFailed = true;
                std::fprintf(stderr, "[warning] Debug: could not write to the log file %s (%s)\n",
                             s.filePath.c_str(), std::strerror(errno));
            }
            // Clears the stream's error mark so the next line gets a fresh try.
            std::clearerr(s.file);
        } else {
            s.writeFailed = false;
            s.fileBytes += static_cast<size_t>(n);
        }
    }
    // The text is copied because the caller's view may not outlive the call. The level is kept
    // beside it, without the printed tag.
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

// The context is joined to the message as it is, so callers include their own separator, as in
// "Load: ".
void Debug::LogException(const std::exception& e, std::string_view context) {
    if (context.empty()) {
        Write(LogLevel::Error, e.what());
    } else {
        Write(LogLevel::Error, std::string(context) + e.what());
    }
}

// Rethrowing is how the stored exception's type is found. A null pointer logs nothing, and
// something not derived from std::exception is logged as an unknown error.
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

// The old file is closed first, so a path that can't be opened leaves no log file at all. An empty
// path turns file logging off and counts as success.
bool Debug::SetLogFile(const std::string& path) {
    LogState& s = State();
    std::string problem;
    {
        std::lock_guard lock(s.mutex);
        if (s.file) std::fclose(s.file);
        s.file = nullptr;
        s.filePath = path;
        s.writeFailed = false;
        if (path.empty() || OpenLogFile(s, "a")) return true;
        // The same path failed last time and has been reported already.
        if (s.failedPath == path) return false;
        s.failedPath = path;
        problem = std::strerror(errno);
    }
    // Logged after the block above has released the mutex, which Write takes itself.
    LogWarning("Debug: cannot open the log file " + path + " (" + problem +
               "); lines go to the console only");
    return false;
}

void Debug::SetLogRotation(size_t maxBytes, int keptFiles) {
    std::lock_guard lock(State().mutex);
    // A size of 0 selects the default and a negative count means no old files are kept. An open
    // file meets the new limit at its next line.
    State().maxFileBytes = maxBytes > 0 ? maxBytes : kDefaultLogBytes;
    State().keptFiles = keptFiles < 0 ? 0 : keptFiles;
}

// The limit covers the kept text, not the note added after it. For the four bytes of "né!" and a
// limit of 2, the cut lands on the second byte of é and backs up to 1, giving "n... (4 bytes)".
std::string Debug::Shorten(std::string_view value, size_t limit) {
    if (value.size() <= limit) return std::string(value);
    size_t cut = limit;
    // Back up over UTF-8 continuation bytes so the cut falls between characters.
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    std::string out(value.substr(0, cut));
    out += "... (";
    out += std::to_string(value.size());
    out += " bytes)";
    return out;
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
    // With 100 lines dropped, position 130 is index 30 in the deque, while position 40 is already
    // gone and reading starts at the oldest line held.
    size_t first = position > s.dropped ? position - s.dropped : 0;
    if (first >= s.lines.size()) return {};
    return std::vector<LogEntry>(s.lines.begin() + static_cast<std::ptrdiff_t>(first), s.lines.end());
}

void Debug::ClearCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Cleared lines count as dropped, so LineCount doesn't go back and positions taken earlier
    // stay valid.
    s.dropped += s.lines.size();
    s.lines.clear();
}

// Remembers a position, not the lines. Each query reads the shared capture again and sees what was
// written since then and is still held.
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
// Compares the whole text, without the level tag that the console and file show.
int LogCapture::Count(std::string_view line) const {
    int n = 0;
    for (auto& e : Entries()) n += e.text == line;
    return n;
}
// Counts lines, not occurrences: a line holding the fragment twice adds 1.
int LogCapture::CountContaining(std::string_view fragment) const {
    int n = 0;
    for (auto& e : Entries()) n += e.text.find(fragment) != std::string::npos;
    return n;
}
void LogCapture::Reset() {
    // Only this object's start moves; the shared capture and other LogCapture objects keep their
    // lines.
    start_ = Debug::LineCount();
}

}  // namespace engine
