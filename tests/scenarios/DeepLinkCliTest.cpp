// The built game opened with a link: it hands the link to a game already running on its data folder
// and ends, or, with none running, handles the link itself.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/DeepLink.h"
#include "engine/MainThreadQueue.h"
#include "platform/SingleInstance.h"

namespace {

namespace fs = std::filesystem;

class DeepLinkCli : public ::testing::Test {
protected:
    void SetUp() override {
        static int n = 0;
        // Short: the socket's path must fit a local address.
        dir = fs::temp_directory_path() / ("tl-dl-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override {
        engine::DeepLink::Reset();
        fs::remove_all(dir);
    }
    int Run(const std::string& args) {
        fs::path out = dir / "out.txt";
        std::string cmd = "'" + std::string(TALLOWEN_BINARY_DIR) +
                          "/tallowen' --headless --scene Game --data-dir '" + (dir / "data").string() + "' " +
                          args + " > '" + out.string() + "' 2>&1";
        int status = std::system(cmd.c_str());
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        output = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Script(const std::string& text) {
        fs::path file = dir / "script.txt";
        std::ofstream(file) << text;
        return "--script '" + file.string() + "'";
    }
    fs::path dir;
    std::string output;
};

TEST_F(DeepLinkCli, ALaunchWithALinkHandsItToTheRunningGameAndEnds) {
    // This test plays the running game: it listens on the data folder as the game does.
    platform::SingleInstance running;
    ASSERT_TRUE(running.Listen((dir / "data").string()));
    std::vector<std::string> got;
    engine::DeepLink::deepLinkActivated().AddListener([&](const std::string& url) { got.push_back(url); });

    EXPECT_EQ(Run("'tallowen://open?whatsnew' " + Script("expect \"never: this launch plays nothing\"\n")), 0)
        << output;
    EXPECT_NE(output.find("tallowen: the running game took the link"), std::string::npos) << output;
    for (int i = 0; i < 200 && got.empty(); ++i) {
        engine::MainThreadQueue::RunPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(got, std::vector<std::string>{"tallowen://open?whatsnew"});
}

TEST_F(DeepLinkCli, WithNoGameRunningTheLaunchLinkIsHandledByThisGame) {
    EXPECT_EQ(Run("'tallowen://open?whatsnew' " +
                  Script("frames 2\n"
                         "expect \"Deeplink : This keyword will open whatsnew\"\n")),
              0)
        << output;
    EXPECT_NE(output.find("Deeplink : Found this keyword -> whatsnew\n"), std::string::npos) << output;
    // It listens meanwhile, and takes its socket away when it ends.
    EXPECT_FALSE(fs::exists(dir / "data" / platform::SingleInstance::kSocketName));
}

TEST_F(DeepLinkCli, AMalformedLaunchLinkIsLoggedAndTheGameStartsWithoutOne) {
    EXPECT_EQ(Run("'tallowen:x?what\x01snew' " + Script("frames 2\n"
                                                        "expect \"Deeplink : \"\n")),
              1)
        << output;
    EXPECT_NE(output.find("DeepLink: ignored a malformed link \"tallowen:x?what\\x01snew\""),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("Deeplink : Found this keyword"), std::string::npos) << output;
}

}  // namespace
