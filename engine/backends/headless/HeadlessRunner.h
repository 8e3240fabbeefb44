#pragma once
// Runs the engine without a window on a virtual clock: fixed frame steps, scripted pointer and key
// input. Tests and `tallowen --headless` both drive the game through it.
//
// Script lines (one command a line, '#' starts a comment):
//   wait SECONDS      frames until that much virtual time has passed (at most 3600)
//   frames N          N frames (at most 216000)
//   tap X Y           press and release the pointer at screen pixel (X, Y), y growing upwards
//   click PATH        click the button, switch or slider handle at that object path
//   key NAME          press a key ("escape", "space", "a", ...)
//   timescale S       set the game-time scale (0 to 100)
//   screenshot FILE   save what the frame shows as a PNG
//   expect "TEXT"     fails unless a log line containing TEXT was written since the previous expect
//                     (the first one: since the runner was made, so lines of the scene's build count)
//   sleep SECONDS     frames for that much real time (a peer on the network needs real time)
//   await SECONDS "TEXT"  frames (in real time) until a log line containing TEXT is written after the
//                     previous expect or await; fails, and stops the script, after SECONDS. Frames
//                     run at most one a millisecond of real time, so a peer on the network keeps
//                     up, except for the second of game time after each answer handed to the main
//                     thread (a service's reply, say), which runs at full speed
//   quit              stop the script and quit
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {

class GameObject;

class HeadlessRunner {
public:
    explicit HeadlessRunner(double frameSeconds = 1.0 / 60.0);

    // The most a script line (or the command line's --frames) may ask for: past these a run would
    // not end, or every step would be absurd.
    static constexpr double kMaxWaitSeconds = 3600;  // an hour of virtual time
    static constexpr int kMaxFrames = 216000;        // an hour at 60 frames a second
    static constexpr double kMaxTimeScale = 100;

    double frameSeconds() const { return frameSeconds_; }
    void SetFrameSeconds(double s) { frameSeconds_ = s > 0 ? s : frameSeconds_; }

    void Frame();  // one frame with whatever input was queued
    void Frames(int count);
    void Wait(double seconds);  // frames until `seconds` of virtual time have passed
    // Presses the pointer at a screen pixel for one frame, then releases it on the next.
    void Tap(Vector2 screenPosition);
    void PressKey(engine::Key key);
    // Clicks what stands at the path; false with a reason when nothing clickable is there.
    bool Click(const std::string& path, std::string* error = nullptr);

    struct ScriptResult {
        int exitCode = 0;  // 0 passed, 1 an expectation failed, 2 the script is malformed
        std::vector<std::string> failures;
        bool quit = false;
    };
    // Checks every line first, so a malformed script runs nothing.
    ScriptResult RunScript(const std::string& text, std::ostream& out);
    // Only the check: false, with "script line N: what is wrong: line" written, when malformed.
    static bool CheckScript(const std::string& text, std::ostream& out);

    // How screenshots are taken; the renderer installs one. Returns false with a reason.
    using ScreenshotHandler = std::function<bool(const std::string& file, std::string* error)>;
    static void SetScreenshotHandler(ScreenshotHandler handler);
    static bool Screenshot(const std::string& file, std::string* error);

    // How a frame runs once its scripted input is queued: Engine::Step on the virtual clock unless
    // a window backend steps real frames instead (its own events and clock, drawing, presenting).
    using FrameStepper = std::function<void(double frameSeconds)>;
    void SetFrameStepper(FrameStepper stepper) { stepper_ = std::move(stepper); }

private:
    FrameStepper stepper_;
    void BeginFrameInput();
    double frameSeconds_;
    bool releasePending_ = false;
    Vector2 releaseAt_;
    std::vector<engine::Key> keys_;
    bool pressPending_ = false;
    Vector2 pressAt_;
    size_t expectFrom_;  // log position the next expect searches from
};

// Finds the object at a script path: a full path from a root ("Canvas/Menu/Play"), else the first
// active object with that name.
GameObject* FindByScriptPath(const std::string& path);

}  // namespace engine
