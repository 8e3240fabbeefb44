/*
 * Turns a text script into engine frames with scripted input. RunScript first has ParseScript and
 * ParseLine check the whole text into a list of commands, then carries them out in order, so its
 * branches can convert the arguments again without testing them. Commands that advance the game
 * end in Frame, which hands queued pointer and key input to Input before it steps the engine. A
 * tap's press and release span two frames through the pending flags, and expectFrom_ is the log
 * position that expect and await share and move forward.
 */
#include "engine/backends/headless/HeadlessRunner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ostream>
#include <sstream>
#include <thread>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/EngineContext.h"
#include "engine/GameObject.h"
#include "engine/MainThreadQueue.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {

namespace {
// Held through EngineContext and not in a runner, because SetScreenshotHandler and Screenshot are
// static: one handler serves every runner.
struct ScreenshotState {
    HeadlessRunner::ScreenshotHandler handler;  // installed by the renderer
};
HeadlessRunner::ScreenshotHandler& Handler() {
    return EngineContext::State<ScreenshotState>().handler;
}

// The carriage return is in the set so that a script with Windows line ends reads the same. A
// string of nothing but blanks gives an empty one.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The number must fill the whole string: "1.5s" fails because reading stops at the "s". from_chars
// also accepts "inf" and "nan", which the last test turns away.
bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// "2.5" is refused because reading stops at the dot, and a value too large for an int comes back
// as an error in r.ec.
bool ParseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

// A wait of 1e308 seconds would never end and a huge time scale makes every step absurd: bounded.
constexpr double kMaxWaitSeconds = HeadlessRunner::kMaxWaitSeconds;
constexpr int kMaxFrames = HeadlessRunner::kMaxFrames;
constexpr double kMaxTimeScale = HeadlessRunner::kMaxTimeScale;

// Arguments stay text even when they are numbers; ParseLine has proved that they convert, and
// RunScript converts them again.
struct Command {
    int line;
    std::string verb;
    std::vector<std::string> args;  // the rest, split on blanks (expect: the quoted text)
};

// Returns an empty string when the line is fine, else what is wrong with it.
std::string ParseLine(const std::string& raw, Command& cmd) {
    std::string line = Trim(raw);
    std::istringstream in(line);
    in >> cmd.verb;
    // Cutting by the verb's length works only because the line was trimmed, so the verb starts at
    // position 0. For "tap 10 20" the rest is "10 20".
    std::string rest = Trim(line.substr(cmd.verb.size()));
    auto words = [&] {
        std::vector<std::string> w;
        std::istringstream ws(rest);
        for (std::string x; ws >> x;) w.push_back(x);
        return w;
    };
    double d;
    int n;
    if (cmd.verb == "wait") {
        cmd.args = words();
        // The count is tested first, so args[0] is read only when it exists. The other commands
        // that take words keep this order too.
        if (cmd.args.size() != 1 || !ParseDouble(cmd.args[0], d) || d < 0)
            return "wait needs a number of seconds";
        if (d > kMaxWaitSeconds) return Format("wait takes at most {0} seconds", kMaxWaitSeconds);
    } else if (cmd.verb == "frames") {
        cmd.args = words();
        if (cmd.args.size() != 1 || !ParseInt(cmd.args[0], n) || n < 0) return "frames needs a whole number";
        if (n > kMaxFrames) return Format("frames takes at most {0}", kMaxFrames);
    } else if (cmd.verb == "tap") {
        cmd.args = words();
        if (cmd.args.size() != 2 || !ParseDouble(cmd.args[0], d) || !ParseDouble(cmd.args[1], d))
            return "tap needs two numbers X Y";
    } else if (cmd.verb == "click") {
        if (rest.empty()) return "click needs an object path";
        // The rest is kept whole and not split into words, so an object path may contain spaces.
        cmd.args = {rest};
    } else if (cmd.verb == "key") {
        cmd.args = words();
        if (cmd.args.size() != 1 || Input::KeyFromName(cmd.args[0]) == Key::None)
            return "key needs a known key name";
    } else if (cmd.verb == "timescale") {
        cmd.args = words();
        if (cmd.args.size() != 1 || !ParseDouble(cmd.args[0], d) || d < 0)
            return "timescale needs a number >= 0";
        if (d > kMaxTimeScale) return Format("timescale takes at most {0}", kMaxTimeScale);
    } else if (cmd.verb == "screenshot") {
        if (rest.empty()) return "screenshot needs a file name";
        cmd.args = {rest};
    } else if (cmd.verb == "expect") {
        // The length test matters for a lone quote, which is both the first and the last
        // character. Quotes inside the text are kept as they are.
        if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"')
            return "expect needs a \"quoted text\"";
        cmd.args = {rest.substr(1, rest.size() - 2)};
    } else if (cmd.verb == "sleep") {
        cmd.args = words();
        if (cmd.args.size() != 1 || !ParseDouble(cmd.args[0], d) || d < 0 || d > 60)
            return "sleep needs a number of seconds (at most 60)";
    } else if (cmd.verb == "await") {
        // For await 5 "ready" the quote is at position 2 of the rest, so seconds becomes "5" and
        // the arguments become 5 and ready. With no quote the text stays empty and the length test
        // below refuses the line.
        size_t quote = rest.find('"');
        std::string seconds = Trim(rest.substr(0, quote == std::string::npos ? rest.size() : quote));
        std::string text = quote == std::string::npos ? "" : rest.substr(quote);
        if (!ParseDouble(seconds, d) || d <= 0 || d > 120 || text.size() < 2 || text.back() != '"')
            return "await needs a number of seconds (at most 120) and a \"quoted text\"";
        cmd.args = {seconds, text.substr(1, text.size() - 2)};
    } else if (cmd.verb == "quit") {
        if (!rest.empty()) return "quit takes nothing";
    } else {
        return "unknown command '" + cmd.verb + "'";
    }
    return {};
}
}  // namespace

// A frame length of zero or less falls back to a sixtieth of a second, since Wait relies on steps
// that move the clock.
HeadlessRunner::HeadlessRunner(double frameSeconds)
    : frameSeconds_(frameSeconds > 0 ? frameSeconds : 1.0 / 60), expectFrom_(Debug::LineCount()) {}

// The release must come before the press. The press branch sets releasePending_, so in the other
// order a tap would go down and up within one frame.
void HeadlessRunner::BeginFrameInput() {
    Input::BeginFrame();
    if (releasePending_) {
        Input::PointerUp(releaseAt_);
        releasePending_ = false;
    }
    if (pressPending_) {
        Input::PointerDown(pressAt_);
        pressPending_ = false;
        releasePending_ = true;
        releaseAt_ = pressAt_;
    }
    for (engine::Key k : keys_) Input::KeyDown(k);
    keys_.clear();
}

void HeadlessRunner::Frame() {
    BeginFrameInput();
    if (stepper_)
        stepper_(frameSeconds_);
    else
        Engine::Step(frameSeconds_);
}

void HeadlessRunner::Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

// The end is measured on the engine's clock, not counted in frames. A wait shorter than half a
// step runs no frame.
void HeadlessRunner::Wait(double seconds) {
    double until = Time::realtimeSinceStartupAsDouble() + seconds;
    // Half a step of slack so 1.0 s at 60 frames a second is 60 frames, not 61.
    while (Time::realtimeSinceStartupAsDouble() + frameSeconds_ * 0.5 < until) Frame();
}

void HeadlessRunner::Tap(Vector2 p) {
    // Without this frame, two taps in a row would put the first release and the second press into
    // the same frame. As it is, frame 1 presses A, frame 2 releases A and frame 3 presses B. The
    // last release still needs one more frame after Tap returns.
    if (releasePending_) Frame();  // let the previous tap's release happen first
    pressPending_ = true;
    pressAt_ = p;
    Frame();
}

void HeadlessRunner::PressKey(engine::Key key) {
    keys_.push_back(key);
    Frame();
}

GameObject* FindByScriptPath(const std::string& path) {
    if (GameObject* go = GameObject::Find(path)) return go;
    return nullptr;
}

// Sends no pointer input: it asks the object's components directly, in order, and the first
// enabled one that accepts the click wins. A frame runs only after a click was taken.
bool HeadlessRunner::Click(const std::string& path, std::string* error) {
    GameObject* go = FindByScriptPath(path);
    if (!go) {
        if (error) *error = "no active object at '" + path + "'";
        return false;
    }
    for (auto& c : go->components())
        if (c->isActiveAndEnabled() && c->HandleScriptClick()) {
            // Returning right after the frame means the loop never goes on over a component list
            // which that frame may have changed.
            Frame();
            return true;
        }
    if (error) *error = "nothing clickable at '" + path + "'";
    return false;
}

void HeadlessRunner::SetScreenshotHandler(ScreenshotHandler handler) {
    Handler() = std::move(handler);
}

// An unset handler is an ordinary failure with a reason, not an error that stops the run.
bool HeadlessRunner::Screenshot(const std::string& file, std::string* error) {
    if (!Handler()) {
        if (error) *error = "rendering is not available in this build";
        return false;
    }
    return Handler()(file, error);
}

namespace {
// The script's commands, or false after writing what is wrong with its first bad line.
bool ParseScript(const std::string& text, std::ostream& out, std::vector<Command>& commands) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so reported numbers match the script
        // as written.
        ++lineNo;
        std::string line = Trim(raw);
        // A '#' starts a comment only as the first character that is not blank; later in a line it
        // belongs to the arguments.
        if (line.empty() || line[0] == '#') continue;
        Command cmd;
        cmd.line = lineNo;
        std::string problem = ParseLine(line, cmd);
        if (!problem.empty()) {
            out << "script line " << lineNo << ": " << problem << ": " << line << "\n";
            return false;
        }
        commands.push_back(std::move(cmd));
    }
    return true;
}
}  // namespace

bool HeadlessRunner::CheckScript(const std::string& text, std::ostream& out) {
    std::vector<Command> commands;
    return ParseScript(text, out, commands);
}

// A malformed script gives exit code 2 before any frame runs. A failed click or expect is recorded
// and the script goes on, while a failed await ends it.
HeadlessRunner::ScriptResult HeadlessRunner::RunScript(const std::string& text, std::ostream& out) {
    ScriptResult result;
    std::vector<Command> commands;
    if (!ParseScript(text, out, commands)) {
        result.exitCode = 2;
        return result;
    }

    // A reference to the member, so the log position carries over to the next RunScript on the
    // same runner.
    size_t& expectFrom = expectFrom_;
    for (auto& cmd : commands) {
        if (cmd.verb == "wait") {
            double s;
            ParseDouble(cmd.args[0], s);
            Wait(s);
        } else if (cmd.verb == "frames") {
            int n;
            ParseInt(cmd.args[0], n);
            Frames(n);
        } else if (cmd.verb == "tap") {
            double x, y;
            ParseDouble(cmd.args[0], x);
            ParseDouble(cmd.args[1], y);
            Tap({static_cast<float>(x), static_cast<float>(y)});
        } else if (cmd.verb == "click") {
            std::string why;
            if (!Click(cmd.args[0], &why)) {
                std::string f = "script line " + std::to_string(cmd.line) + ": click failed: " + why;
                out << f << "\n";
                result.failures.push_back(f);
            }
        } else if (cmd.verb == "key") {
            PressKey(Input::KeyFromName(cmd.args[0]));
        } else if (cmd.verb == "timescale") {
            double s;
            ParseDouble(cmd.args[0], s);
            Time::SetTimeScale(static_cast<float>(s));
        } else if (cmd.verb == "screenshot") {
            std::string why;
            // A failed screenshot is only printed: it is not added to the failures and leaves the
            // exit code alone.
            if (!Screenshot(cmd.args[0], &why)) out << "screenshot: " << why << "\n";
        } else if (cmd.verb == "expect") {
            bool found = false;
            for (auto& e : Debug::LinesSince(expectFrom))
                if (e.text.find(cmd.args[0]) != std::string::npos) found = true;
            expectFrom = Debug::LineCount();
            if (!found) {
                std::string f = "script line " + std::to_string(cmd.line) +
                                ": expected a log line containing \"" + cmd.args[0] + "\"";
                out << f << "\n";
                result.failures.push_back(f);
            }
        } else if (cmd.verb == "sleep") {
            double s;
            ParseDouble(cmd.args[0], s);
            auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(s);
            while (std::chrono::steady_clock::now() < until && !Application::quitRequested()) {
                Frame();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        } else if (cmd.verb == "await") {
            // Real time, not virtual: what is awaited comes from outside the game (another
            // process on the network, a service's answer). Frames are paced to at most one a
            // millisecond so game time does not race far ahead of a peer. After an answer reaches
            // the main thread the game usually goes on by itself for a while (the boot's next
            // step, its fades and waits): that second of game time runs unpaced.
            double limit;
            ParseDouble(cmd.args[0], limit);
            auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
            // The number of steps in one second of game time: 60 at a sixtieth of a second, 4 at a
            // quarter. The lower bound of 1 covers steps longer than two seconds, which would
            // round to 0.
            const int unpaced = std::max(1, static_cast<int>(std::lround(1.0 / frameSeconds_)));
            int freeFrames = unpaced;
            auto pacedFrom = std::chrono::steady_clock::now();
            int pacedFrames = 0;
            uint64_t answers = MainThreadQueue::postedFromOtherThreads();
            // Only lines not looked at yet are read (and copied) on each turn.
            size_t scanned = expectFrom;
            bool found = false;
            while (!found) {
                if (Debug::LineCount() > scanned) {
                    auto lines = Debug::LinesSince(scanned);
                    for (size_t i = 0; i < lines.size() && !found; ++i)
                        if (lines[i].text.find(cmd.args[1]) != std::string::npos) {
                            found = true;
                            // Continues just after the matching line, not at the end of the log as
                            // expect does. With scanned at 10 and a match at i = 2 the next search
                            // starts at 13, so later lines of the same batch can still be matched.
                            expectFrom = scanned + i + 1;
                        }
                    scanned += lines.size();
                }
                // Tested after the log is read, so text written by the last frame counts even when
                // the time has just run out, and text already there needs no frame.
                if (found || Application::quitRequested() || std::chrono::steady_clock::now() > until) break;
                Frame();
                if (uint64_t now = MainThreadQueue::postedFromOtherThreads(); now != answers) {
                    answers = now;
                    freeFrames = unpaced;
                }
                if (freeFrames > 0) {
                    if (--freeFrames == 0) {
                        // Pacing starts afresh when the free frames run out. The waits below end 1
                        // ms, 2 ms, 3 ms and so on after this moment; with an older start those
                        // times would already have passed and the frames would run unpaced.
                        pacedFrom = std::chrono::steady_clock::now();
                        pacedFrames = 0;
                    }
                    continue;
                }
                // An answer arriving meanwhile ends the wait: the next frame takes it at once.
                MainThreadQueue::WaitForPostFromOtherThread(
                    answers, pacedFrom + std::chrono::milliseconds(++pacedFrames));
            }
            if (!found) {
                std::string f = "script line " + std::to_string(cmd.line) + ": no log line containing \"" +
                                cmd.args[1] + "\" within " + cmd.args[0] + " s";
                out << f << "\n";
                result.failures.push_back(f);
                // The rest of the script waits on what never came: stop here.
                break;
            }
        } else if (cmd.verb == "quit") {
            result.quit = true;
            Application::Quit();
            break;
        }
        // Also catches a quit that the game itself asked for during a command's frames; the
        // remaining commands are then skipped.
        if (Application::quitRequested()) {
            result.quit = true;
            break;
        }
    }
    if (!result.failures.empty()) result.exitCode = 1;
    return result;
}

}  // namespace engine
