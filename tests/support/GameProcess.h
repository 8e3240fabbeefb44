#pragma once
// Runs the built `tallowen` headless on a script, as a player's machine would, in a fresh folder of
// its own per test: the data folder, the script and what the run printed all live there.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestFolder.h"

namespace tallowen::test {

class GameProcess : public ::testing::Test {
protected:
    explicit GameProcess(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override { dir = FreshTestFolder(prefix_); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Plays `script` with the extra `flags`; what it printed lands in `output`. Returns the exit code.
    int Play(const std::string& script, const std::string& flags = "") {
        std::ofstream(dir / "script.txt") << script;
        std::string cmd = fmt::format("'{}/tallowen' --headless --data-dir '{}' --script '{}' {} > '{}' 2>&1",
                                      TALLOWEN_BINARY_DIR, (dir / "data").string(),
                                      (dir / "script.txt").string(), flags, (dir / "out.txt").string());
        int status = std::system(cmd.c_str());
        output = ReadFile(dir / "out.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string ReadFile(const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path dir;
    std::string output;

private:
    std::string prefix_;
};

}  // namespace tallowen::test
