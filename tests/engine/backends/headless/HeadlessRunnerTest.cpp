// The headless runner: scripted frames and input, expectations on the log, malformed scripts.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/backends/headless/HeadlessRunner.h"

using namespace engine;

namespace {

// Logs what the pointer and keyboard did this frame, as a game script would see them.
class InputEcho : public Component {
public:
    void Update() override {
        if (Input::GetMouseButtonDown(0)) {
            Vector3 p = Input::mousePosition();
            Debug::Log(Format("down at {0},{1} frame {2}", p.x, p.y, Time::frameCount()));
        }
        if (Input::GetMouseButtonUp(0)) Debug::Log(Format("up frame {0}", Time::frameCount()));
        for (Key k : {Key::Escape, Key::Space, Key::A, Key::Num5, Key::F1})
            if (Input::GetKeyDown(k)) Debug::Log("key " + Input::NameOf(k));
    }
};

// The echo object is created before each test, so scripted input leaves lines in the log that the
// expectations can match. It takes part in the frames of any runner a test uses.
class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override { GameObject::Create("Echo")->AddComponent<InputEcho>(); }
    HeadlessRunner::ScriptResult Run(const std::string& script) {
        // The stream is emptied first because a test may run many scripts in turn and check how
        // the output of the latest one begins.
        out.str("");
        return run.RunScript(script, out);
    }
    HeadlessRunner run;
    std::ostringstream out;
};

TEST_F(RunnerTest, PassingScriptStepsFramesAndTime) {
    auto r =
        Run("# a comment\n"
            "frames 3\n"
            "\n"
            "wait 1\n"
            "tap 100 900\n"
            "expect \"down at 100,900\"\n"
            "key escape\n"
            "expect \"key escape\"\n"
            "timescale 0.5\n");
    EXPECT_EQ(r.exitCode, 0) << out.str();
    EXPECT_TRUE(r.failures.empty());
    // The sum follows the script: 3 from "frames 3", 60 from "wait 1" (one second at 60 frames a
    // second), 1 for the tap and 1 for the key, 65 in all. The expect and timescale lines take no
    // frame.
    EXPECT_EQ(Time::frameCount(), 3 + 60 + 1 + 1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
}

TEST_F(RunnerTest, FailedExpectationIsPrintedAndExitsOne) {
    auto r =
        Run("frames 1\n"
            "expect \"never said\"\n"
            "frames 2\n");
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_NE(out.str().find("script line 2: expected a log line containing \"never said\""),
              std::string::npos);
    EXPECT_EQ(Time::frameCount(), 3);  // the rest of the script still runs
}

TEST_F(RunnerTest, ExpectationLooksOnlySinceThePreviousOne) {
    auto r =
        Run("tap 1 1\n"
            "expect \"down at 1,1\"\n"
            "frames 1\n"
            "expect \"down at 1,1\"\n");
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_NE(r.failures[0].find("script line 4"), std::string::npos);
}

TEST_F(RunnerTest, ExpectationSeesWhatWasLoggedBeforeTheScriptStarted) {
    // The runner exists before the message is logged, and its first expectation still reaches back
    // to lines written outside a script.
    HeadlessRunner fresh;
    Debug::Log("Boot: awake");  // a scene logs while it is built, before the script's first line
    std::ostringstream o;
    EXPECT_EQ(fresh.RunScript("expect \"Boot: awake\"\n", o).exitCode, 0) << o.str();
}

TEST_F(RunnerTest, MalformedLineIsReportedWithItsNumberAndNothingRuns) {
    // Each entry breaks one rule: a missing, extra or non-numeric argument, an unknown key or
    // command, an unclosed quote, or a number out of range. An hour at 60 frames a second is
    // 216000 frames, so "wait 3601" and "frames 216001" are each one step past the same length of
    // time.
    const char* bad[] = {"wait", "wait -1", "wait x", "frames 1.5", "tap 1", "tap a b", "click", "key",
                         "key nosuch", "key f99999999999", "timescale -2", "screenshot", "expect",
                         "expect no quotes", "expect \"", "quit now", "jump 3", "frames 1 2",
                         // bounds: each of these would hang the run or make every step absurd
                         "wait 3601", "wait 1e308", "frames 216001", "frames 99999999999", "timescale 101",
                         "timescale 2e9", "timescale 1e39", "timescale inf", "timescale nan"};
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        LogCapture log;
        auto r = Run(std::string("frames 2\n# fine so far\n") + line + "\nframes 2\n");
        EXPECT_EQ(r.exitCode, 2);
        // Searching backwards from position 0 can match only at the start, so this is a test that
        // the output begins with the line number. The bad line is the third, and the comment line
        // before it is counted too.
        EXPECT_EQ(out.str().rfind("script line 3: ", 0), 0u) << out.str();
        EXPECT_NE(out.str().find(line), std::string::npos);
        // The two valid frames ahead of the bad line have not run either, so the whole script must
        // be checked before its first step is carried out.
        EXPECT_EQ(Time::frameCount(), 0);
    }
}

TEST_F(RunnerTest, TapPressesForOneFrameAndReleasesOnTheNextYUp) {
    LogCapture log;
    // Tap steps a frame itself, so the press is already visible when it returns. The height of 900
    // comes back unchanged from mousePosition: both measure y the same way, with no flip in
    // between.
    run.Tap({12.5f, 900});
    EXPECT_TRUE(Input::GetMouseButton(0));
    Vector3 p = Input::mousePosition();
    EXPECT_FLOAT_EQ(p.x, 12.5f);
    EXPECT_FLOAT_EQ(p.y, 900);
    run.Tap({3, 4});  // a second tap lets the first one's release through first
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{"down at 12.5,900 frame 1", "up frame 2", "down at 3,4 frame 3"}));
    // This frame delivers the second tap's release. The release is an event of one frame, so the
    // frame after it reports nothing.
    run.Frame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    run.Frame();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(RunnerTest, QuitStopsTheScript) {
    auto r = Run("frames 1\nquit\nframes 5\n");
    // A quit is a normal end: the exit code stays 0, and the five frames after it are not run.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.quit);
    EXPECT_EQ(Time::frameCount(), 1);
}

TEST_F(RunnerTest, ClickOnNothingClickableFails) {
    auto r = Run("click Echo\nclick Nobody/Here\n");
    // A click that finds no target is a failed expectation, not a malformed line, so the code is 1
    // and the script goes on to report the second one. The messages tell an object that exists but
    // takes no clicks from a path that leads nowhere.
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.failures.size(), 2u);
    EXPECT_NE(r.failures[0].find("nothing clickable at 'Echo'"), std::string::npos);
    EXPECT_NE(r.failures[1].find("no active object at 'Nobody/Here'"), std::string::npos);
}

TEST_F(RunnerTest, ScreenshotWithoutARendererSaysSoAndGoesOn) {
    auto r = Run("screenshot shot.png\nframes 1\n");
    // The notice goes to the output and does not count as a failure, so a script with screenshots
    // can still pass where nothing is drawn.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(out.str().find("screenshot: rendering is not available"), std::string::npos);
}

TEST(KeyNames, ScriptNamesMapToKeysAndBack) {
    struct Case {
        const char* name;
        Key key;
    };
    // Names are matched without regard to case, and several may mean one key, as esc and back both
    // do for Escape. Anything else must give Key::None: function keys outside F1 to F12, a number
    // too long for an int, and an f followed by bytes that are not ASCII.
    const Case cases[] = {{"escape", Key::Escape},
                          {"Escape", Key::Escape},
                          {"esc", Key::Escape},
                          {"back", Key::Escape},
                          {"space", Key::Space},
                          {"return", Key::Return},
                          {"enter", Key::Return},
                          {"a", Key::A},
                          {"Z", Key::Z},
                          {"5", Key::Num5},
                          {"f1", Key::F1},
                          {"F12", Key::F12},
                          {"f13", Key::None},
                          {"f0", Key::None},
                          {"", Key::None},
                          {"ab", Key::None},
                          {"f99999999999", Key::None},
                          {"f\xc3\xa9", Key::None}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Input::KeyFromName(c.name), c.key);
    }
    // Whatever NameOf prints must be accepted by KeyFromName, so a key name copied from a log
    // works in a script.
    for (Key k :
         {Key::Escape, Key::Space, Key::Left, Key::A, Key::Z, Key::Num0, Key::Num9, Key::F1, Key::F12})
        EXPECT_EQ(Input::KeyFromName(Input::NameOf(k)), k) << Input::NameOf(k);
}

TEST(KeyNames, PressedKeyIsDownForOneFrame) {
    HeadlessRunner run;
    // The key counts as down as soon as PressKey returns, and the next frame ends it.
    run.PressKey(Key::Space);
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    run.Frame();
    EXPECT_FALSE(Input::GetKeyDown(Key::Space));
}

}  // namespace
