// The tallowen program itself: headless screenshots, a window under a virtual X display, a plain
// message when there is no display at all, and SDL opened only by what needs a picture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Application.h"

namespace {

namespace fs = std::filesystem;

std::string Program() {
    return std::string(TALLOWEN_BINARY_DIR) + "/tallowen";
}

struct Outcome {
    int code;
    std::string output;
};

Outcome Shell(const std::string& command) {
    Outcome r{-1, {}};
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) r.output += buf;
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Width and height from a PNG's header; zero when the file is not a PNG.
std::pair<unsigned, unsigned> PngSize(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    auto be = [&](int at) {
        return (unsigned(h[at]) << 24) | (unsigned(h[at + 1]) << 16) | (unsigned(h[at + 2]) << 8) |
               unsigned(h[at + 3]);
    };
    return {be(16), be(20)};
}

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(Program())) GTEST_SKIP() << "tallowen is not built";
        dir = engine::Application::dataFolder() + "/" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir);
    }
    std::string dir;
};

TEST_F(ProgramRun, HeadlessScreenshotFromFlagAndScript) {
    std::ofstream(dir + "/run.script") << "frames 3\nscreenshot " << dir << "/scripted.png\n";
    Outcome r = Shell(Program() + " --headless --data-dir " + dir + "/data --size 360x640 --script " + dir +
                      "/run.script --screenshot " + dir + "/final.png");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(PngSize(dir + "/scripted.png"), std::make_pair(360u, 640u)) << r.output;
    EXPECT_EQ(PngSize(dir + "/final.png"), std::make_pair(360u, 640u)) << r.output;
}

TEST_F(ProgramRun, NoDisplaySaysSoInOneLine) {
    Outcome r = Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + Program() + " --data-dir " +
                      dir + "/data");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

TEST_F(ProgramRun, WindowUnderXvfbRunsAScriptAndSavesTheFrame) {
    if (Shell("command -v xvfb-run").code != 0) GTEST_SKIP() << "xvfb-run is not installed";
    std::ofstream(dir + "/run.script")
        << "wait 0.5\ntap 270 480\nframes 5\nscreenshot " << dir << "/scripted.png\nquit\n";
    // No sound card in CI: SDL's silent audio driver stands in, so the mixer path runs too. Under the
    // sanitizers the desktop bus library keeps a buffer past exit that is not ours to free; our own
    // code's leaks are checked by the headless runs and the in-process tests.
    Outcome r =
        Shell("SDL_AUDIODRIVER=dummy ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" timeout 60 xvfb-run -a " +
              Program() + " --data-dir " + dir + "/data --script " + dir + "/run.script --screenshot " + dir +
              "/final.png");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(PngSize(dir + "/scripted.png"), std::make_pair(540u, 960u)) << r.output;
    EXPECT_EQ(PngSize(dir + "/final.png"), std::make_pair(540u, 960u)) << r.output;
}

// The font numbers a run measured are written as the program ends, and the next run on that data
// folder lays its text out with them instead of measuring again.
TEST_F(ProgramRun, ALaterRunLaysTextOutFromTheFontNumbersAnEarlierOneKept) {
    // As a player's starts go: the first answers the boot's questions, later ones reach the menu.
    std::ofstream(dir + "/first.script")
        << "await 10 \"Check Consent\"\nclick Canvas/AdsConsentPopup/Random\n"
           "await 5 \"notification_prompt\"\nwait 1\nclick Canvas/NotificationPopup/YesButton\n"
           "wait 0.5\nclick PermissionDialog/Card/Allow\nawait 10 \"Showing welcome\"\nquit\n";
    std::ofstream(dir + "/match.script")
        << "await 10 \"ScreenTransition: Game shown\"\nclick Canvas/Menu/Play\nclick Canvas/Menu/VsBot\n"
           "wait 0.5\nclick Canvas/DifficultyPopup/Play\nwait 30\nquit\n";
    std::ofstream(dir + "/menu.script") << "await 10 \"ScreenTransition: Game shown\"\nquit\n";
    const std::string run = Program() + " --headless --data-dir " + dir + "/data --script " + dir;
    const std::string kept = dir + "/data/cache/fonts.metrics";
    // The match shows text the first start did not, so its end writes the file again.
    for (const char* script : {"/first.script", "/match.script", "/menu.script"}) {
        Outcome r = Shell(run + script);
        ASSERT_EQ(r.code, 0) << r.output;
    }
    ASSERT_TRUE(fs::exists(kept));
    std::ifstream in(kept, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("FreeType "), std::string::npos) << "the file names the FreeType it came from";
    const auto written = fs::last_write_time(kept);

    // A run that found nothing it could use measures again and writes the file anew.
    Outcome again = Shell(run + "/menu.script");
    EXPECT_EQ(again.code, 0) << again.output;
    EXPECT_EQ(fs::last_write_time(kept), written);
}

TEST_F(ProgramRun, SdlIsOpenedOnlyForPicturesAndABrokenOneIsSaidPlainly) {
    std::ofstream(dir + "/frames.script") << "frames 30\nquit\n";
    const std::string run =
        Program() + " --services off --data-dir " + dir + "/data --script " + dir + "/frames.script";
    // The loader names every library it opens, SDL's display libraries included.
    Outcome plain = Shell("LD_DEBUG=files " + run + " --headless");
    EXPECT_EQ(plain.code, 0) << plain.output;
    EXPECT_NE(plain.output.find("libc.so"), std::string::npos) << "no loader report";
    EXPECT_EQ(plain.output.find("libSDL2"), std::string::npos) << plain.output;

    // A file that is not a library where SDL would be found: the headless run still plays, its
    // picture is refused with the reason, and a window start says why it cannot open.
    fs::create_directories(dir + "/lib");
    std::ofstream(dir + "/lib/libSDL2-2.0.so.0") << "not a library\n";
    const std::string broken = "LD_LIBRARY_PATH=" + dir + "/lib DISPLAY=:0 ";
    Outcome headless = Shell(broken + run + " --headless --screenshot " + dir + "/shot.png");
    EXPECT_EQ(headless.code, 0) << headless.output;
    EXPECT_NE(headless.output.find("screenshot: SDL2 cannot be loaded"), std::string::npos)
        << headless.output;
    EXPECT_FALSE(fs::exists(dir + "/shot.png"));
    Outcome window = Shell(broken + run);
    EXPECT_EQ(window.code, 1) << window.output;
    EXPECT_NE(window.output.find("tallowen: cannot open a window: SDL2 cannot be loaded"), std::string::npos)
        << window.output;
}

}  // namespace
