// The built game run headless on a script, as CI, bug reports and demos run it.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestFolder.h"

namespace {

namespace fs = std::filesystem;

// The shell command that runs the built game headless on `script` with its data in `data`; `rest`
// follows the arguments (more flags, redirections).
std::string HeadlessCommand(const fs::path& data, const fs::path& script, const std::string& rest) {
    return fmt::format("'{}/tallowen' --headless --data-dir '{}' --script '{}' {}", TALLOWEN_BINARY_DIR,
                       data.string(), script.string(), rest);
}

class RunnerCli : public ::testing::Test {
protected:
    void SetUp() override { dir = tallowen::test::FreshTestFolder("tallowen-cli-"); }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the game on a script; returns its exit code and keeps what it printed in `output`.
    int Play(const std::string& script, const std::string& extra = "") {
        fs::path file = dir / "script.txt";
        std::ofstream(file) << script;
        fs::path out = dir / "out.txt";
        std::string cmd =
            HeadlessCommand(dir / "data", file, fmt::format("{} > '{}' 2>&1", extra, out.string()));
        int status = std::system(cmd.c_str());
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        output = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path dir;
    std::string output;
};

// Scripts here lean on no line of the game's own: the game changes, the runner's contract does not.
TEST_F(RunnerCli, PassingScriptExitsZero) {
    EXPECT_EQ(Play("# plays a little and leaves\n"
                   "frames 2\n"
                   "tap 270 480\n"
                   "key escape\n"
                   "timescale 1\n"
                   "wait 0.5\n"
                   "quit\n"
                   "expect \"never reached: quit ends the script\"\n"),
              0)
        << output;
}

TEST_F(RunnerCli, FailedExpectationExitsOneAndSaysWhich) {
    EXPECT_EQ(Play("frames 2\n"
                   "expect \"a line nobody writes\"\n"
                   "frames 1\n"),
              1)
        << output;
    EXPECT_NE(output.find("script line 2: expected a log line containing \"a line nobody writes\""),
              std::string::npos)
        << output;
}

TEST_F(RunnerCli, MalformedScriptExitsTwoWithTheLineNumberAndRunsNothing) {
    EXPECT_EQ(Play("frames 2\n\nwiggle 3\nframes 2\n"), 2) << output;
    // Only the complaint: no scene was built, so nothing else was logged.
    EXPECT_EQ(output, "script line 3: unknown command 'wiggle': wiggle 3\n");
}

TEST_F(RunnerCli, UnreadableScriptOrBadFlagsExitTwo) {
    std::string cmd = HeadlessCommand(dir / "data", dir / "missing.txt", "> /dev/null 2>&1");
    int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(Play("frames 1\n", "--frames nope"), 2);
    EXPECT_EQ(Play("frames 1\n", "--frames 2000000000"), 2);  // would run for weeks
    EXPECT_EQ(Play("frames 1\n", "--scene NoSuchScene"), 2);
    // An unset variable in a caller's command line must not quietly mean the player's own folder.
    EXPECT_EQ(Play("frames 1\n", "--data-dir ''"), 2);
    EXPECT_NE(output.find("--data-dir needs a value"), std::string::npos) << output;
}

TEST_F(RunnerCli, AFolderGivenAsTheScriptIsAnError) {
    fs::create_directories(dir / "scripts");
    std::string cmd = HeadlessCommand(dir / "data", dir / "scripts",
                                      fmt::format("> '{}' 2>&1", (dir / "out.txt").string()));
    int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::ifstream in(dir / "out.txt");
    std::string said((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(said.find("is a folder, not a file"), std::string::npos) << said;
}

}  // namespace

namespace {
namespace fs = std::filesystem;

// Every script kept in tests/scenarios/scripts plays through on the real binary from a first launch.
class KeptScripts : public ::testing::TestWithParam<std::string> {};

std::vector<std::string> KeptScriptFiles() {
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(fs::path(TALLOWEN_SOURCE_DIR) / "tests/scenarios/scripts"))
        if (e.path().extension() == ".txt") files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

TEST_P(KeptScripts, PlaysThroughFromAFirstLaunch) {
    fs::path data =
        fs::temp_directory_path() / ("tallowen-script-" + std::to_string(::getpid()) + "-" + GetParam());
    fs::remove_all(data);
    fs::path out = data.string() + ".out";
    std::string cmd =
        HeadlessCommand(data, fs::path(TALLOWEN_SOURCE_DIR) / "tests/scenarios/scripts" / GetParam(),
                        fmt::format("> '{}' 2>&1", out.string()));
    int status = std::system(cmd.c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << text.str().substr(text.str().size() > 4000 ? text.str().size() - 4000 : 0);
    fs::remove_all(data);
    fs::remove(out);
}

INSTANTIATE_TEST_SUITE_P(Scripts, KeptScripts, ::testing::ValuesIn(KeptScriptFiles()), [](const auto& info) {
    std::string name = info.param.substr(0, info.param.size() - 4);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

}  // namespace
