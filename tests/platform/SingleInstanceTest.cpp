// One game per data folder: a second launch hands its link over a local socket; what arrives is
// checked before the game sees it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/Debug.h"
#include "engine/DeepLink.h"
#include "engine/MainThreadQueue.h"
#include "platform/SingleInstance.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Checks the hand-over of links between launches that share a data folder, with both sides played
// inside one process. A listener opens a local socket in the folder, and a link sent to it reaches
// the DeepLink event once the main thread's queue has run. Each test gets a fresh folder, and the
// links heard are collected in one list. Some tests use raw sockets to play a crashed game or a
// misbehaving sender.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int n = 0;
        // Process id and counter keep folders apart between parallel runs and between tests. The
        // name is short because a socket path must fit the small fixed array in sockaddr_un.
        dir = fs::temp_directory_path() / ("tl-si-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        fs::create_directories(dir);
        engine::DeepLink::deepLinkActivated().AddListener(
            [this](const std::string& url) { got.push_back(url); });
    }
    void TearDown() override {
        engine::DeepLink::Reset();
        engine::MainThreadQueue::Clear();
        fs::remove_all(dir);
    }
    // Runs the main thread's queue until `count` links arrived; bounded.
    bool Receive(size_t count) {
        // 200 rounds of 5 ms, so about one second at most.
        for (int i = 0; i < 200 && got.size() < count; ++i) {
            engine::MainThreadQueue::RunPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return got.size() >= count;
    }
    // Sends raw bytes as a second launch would, without waiting for an answer.
    void SendRaw(const std::string& bytes) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::string path = (dir / SingleInstance::kSocketName).string();
        // The extra byte copies the terminating null.
        std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        // Reading one byte holds the test until the game has answered or closed, which keeps
        // successive sends in order.
        char answer;
        ::recv(fd, &answer, 1, 0);  // the game closes after reading (or refusing)
        ::close(fd);
    }
    fs::path dir;
    std::vector<std::string> got;
};

TEST_F(SingleInstanceTest, ASecondLaunchHandsItsLinkToTheRunningGame) {
    SingleInstance running;
    ASSERT_TRUE(running.Listen(dir.string()));
    EXPECT_TRUE(SingleInstance::HandOver(dir.string(), "tallowen://open?whatsnew"));
    ASSERT_TRUE(Receive(1));
    EXPECT_EQ(got[0], "tallowen://open?whatsnew");
    EXPECT_EQ(fs::status(dir / SingleInstance::kSocketName).permissions() & fs::perms::others_all,
              fs::perms::none);
}

TEST_F(SingleInstanceTest, WithNoGameRunningNothingIsHandedOver) {
    EXPECT_FALSE(SingleInstance::HandOver(dir.string(), "tallowen://x"));
    {
        SingleInstance ended;
        ASSERT_TRUE(ended.Listen(dir.string()));
    }
    // Ending the listener normally takes its socket file away too.
    EXPECT_FALSE(fs::exists(dir / SingleInstance::kSocketName));
    EXPECT_FALSE(SingleInstance::HandOver(dir.string(), "tallowen://x"));
}

TEST_F(SingleInstanceTest, OneListenerPerDataFolderAndLeftoverSocketsAreReplaced) {
    {
        // A socket file that nobody serves, as a crashed game leaves it.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Binding creates the file and closing the descriptor does not remove it. A plain bind to
        // the same path would then fail, so Listen has to tell a dead file from a served one.
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::string path = (dir / SingleInstance::kSocketName).string();
        std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::close(fd);
    }
    SingleInstance first, second;
    EXPECT_TRUE(first.Listen(dir.string()));
    engine::LogCapture log;
    EXPECT_FALSE(second.Listen(dir.string()));
    EXPECT_TRUE(log.Has("SingleInstance: another game already runs on this data folder"));
}

TEST_F(SingleInstanceTest, OversizedOrMalformedHandOversAreDroppedAndTheGameKeepsListening) {
    SingleInstance running;
    ASSERT_TRUE(running.Listen(dir.string()));
    engine::LogCapture log;
    // The first has no line end and is far too long, and the third is empty; both fail as
    // hand-overs. The second is a complete line, so it gets as far as the link check, which
    // refuses its escape character.
    SendRaw(std::string(10000, 'a'));
    SendRaw("tallowen://x?\x1b[31mred\n");
    SendRaw("");
    EXPECT_TRUE(SingleInstance::HandOver(dir.string(), "tallowen://after?whatsnew"));
    ASSERT_TRUE(Receive(1));
    // Comparing the whole list shows that none of the three earlier sends reached the listener.
    EXPECT_EQ(got, std::vector<std::string>{"tallowen://after?whatsnew"});
    EXPECT_TRUE(log.Contains("SingleInstance: dropped a hand-over that was too long or incomplete"));
    EXPECT_TRUE(log.Contains("DeepLink: ignored a malformed link"));
}

}  // namespace
}  // namespace platform
