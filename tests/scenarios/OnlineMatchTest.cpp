// Two real games on loopback, host and joining phone, each headless on its own script: they connect,
// get ready in either order, count down together, both players tap, and both end the match once with
// the same winner, their dividers mirrored after every pull. Also: a phone that leaves mid-match, and
// a network that loses, repeats and delays datagrams.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/FreePort.h"
#include "support/SpawnedGame.h"
#include "support/TestFolder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

uint16_t FreeUdpPort() {
    return tallowen::test::FreeLoopbackPort(SOCK_DGRAM);
}

using tallowen::test::SpawnedGame;

// The divider's positions in order, as "Player: Divider at N" logged them.
std::vector<double> Dividers(const SpawnedGame& g) {
    std::vector<double> v;
    for (auto& l : g.Lines("Player: Divider at ")) v.push_back(std::stod(l.substr(l.rfind(' ') + 1)));
    return v;
}

class OnlineMatch : public ::testing::Test {
protected:
    void SetUp() override {
        dir = tallowen::test::FreshTestFolder("tallowen-online-");
        port = FreeUdpPort();
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }

    // Straight into the game scene: the developer net start is a developer path, like --scene.
    void Start(SpawnedGame& g, const std::string& name, const std::string& script, const std::string& netFlag,
               const std::string& endpoint) {
        g.Start(dir, name, script, {"--scene", "Game", netFlag, endpoint});
    }
    // Waits for the game to end by itself, killing it after `seconds`: a hang fails, never blocks.
    static void Finish(SpawnedGame& g, double seconds = 45) {
        if (!g.Finish(seconds)) ADD_FAILURE() << "a game hung and was killed";
    }

    std::string HostFlag() const { return std::to_string(port); }
    std::string JoinFlag(uint16_t p = 0) const { return "127.0.0.1:" + std::to_string(p ? p : port); }

    fs::path dir;
    uint16_t port = 0;
};

// Taps in the bottom half of a 540x960 screen, `count` times, a few frames apart.
std::string Taps(int count, int framesBetween, double sleepBetween = 0) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += "tap 270 100\nframes " + std::to_string(framesBetween) + "\n";
        if (sleepBetween > 0) s += "sleep " + std::to_string(sleepBetween) + "\n";
    }
    return s;
}

// What both scripts wait for before playing; a lossy link gets longer to deliver each step.
std::string Connect(int seconds = 15) {
    std::string t = std::to_string(seconds);
    return "await " + t + " \"NetworkManager_OnClientConnectedCallback 1\"\n" + "await " + t +
           " \"GameManager: SetupLocalClientRpc\"\n";
}
std::string Play(int seconds = 15) {
    std::string t = std::to_string(seconds);
    return "await " + t + " \"GameManager: Start Game For All\"\n" + "await " + std::to_string(seconds + 5) +
           " \"GameManager: SetPlayerCanPlayStatusClientRPC True\"\n";
}
const std::string kConnectHost = Connect();
const std::string kConnectClient = Connect();
const std::string kPlay = Play();
// The host starts pulling once the joining phone's first pull reached it: both players' pulls count.
const std::string kAfterTheFirstOpponentPull = "await 15 \"Player: Player Pulled Opponent\"\n";
// The host lingers a moment after its own end, as a player reading the results would: a host that
// quits at once could leave the other phone's last frames undelivered.

void ExpectOneAgreedMatch(const SpawnedGame& host, const SpawnedGame& client) {
    EXPECT_EQ(host.exitCode, 0) << host.output;
    EXPECT_EQ(client.exitCode, 0) << client.output;
    // Both count down from the same call, end the match once and show its results.
    EXPECT_EQ(host.Count("GameManager: Start Game For All"), 1);
    EXPECT_EQ(client.Count("GameManager: Start Game For All"), 1);
    EXPECT_EQ(host.Count("level_end"), 1);
    EXPECT_EQ(client.Count("level_end"), 1);
    auto hostWinner = host.Lines("GameManager: EndGameClientRPC winner");
    auto clientWinner = client.Lines("GameManager: EndGameClientRPC winner");
    ASSERT_FALSE(hostWinner.empty());
    ASSERT_FALSE(clientWinner.empty());
    EXPECT_EQ(hostWinner.front(), clientWinner.front());
    // The host tapped far more: its player, id 0, wins.
    EXPECT_EQ(hostWinner.front(), "GameManager: EndGameClientRPC winner 0");
    // After every pull the boards agree, mirrored: the joining phone shows the board turned.
    std::vector<double> h = Dividers(host), c = Dividers(client);
    ASSERT_EQ(h.size(), c.size());
    for (size_t i = 0; i < h.size(); ++i) EXPECT_EQ(h[i], -c[i]) << "pull " << i;
    // From the centre to a border line: as many pulls online as on one screen (400 / 10).
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(h.back(), -400);
    // The joining phone's taps pulled too: towards its own side, away from the host's.
    EXPECT_GE(host.Count("Player: Player Pulled Opponent"), 1);
}

struct ReadyOrder {
    const char* name;
    bool hostFirst;
};
void PrintTo(const ReadyOrder& c, std::ostream* os) {
    *os << c.name;
}

class ReadyInEitherOrder : public OnlineMatch, public ::testing::WithParamInterface<ReadyOrder> {};

TEST_P(ReadyInEitherOrder, BothPhonesPlayOneMatchAndAgreeOnTheWinner) {
    bool hostFirst = GetParam().hostFirst;
    std::string host =
        std::string(kConnectHost) + (hostFirst ? "" : "await 15 \"GameManager: client 1 is ready\"\n") +
        "click Canvas/OnlineVs/ReadyButton\n" + kPlay + kAfterTheFirstOpponentPull + Taps(60, 3) +
        "await 20 \"FirebaseManager: SendEvent_Internal level_end\"\n" + "sleep 0.5\n";
    std::string client = std::string(kConnectClient) + (hostFirst ? "sleep 1\n" : "") +
                         "click Canvas/OnlineVs/ReadyButton\n" + kPlay + Taps(5, 2) +
                         "await 25 \"FirebaseManager: SendEvent_Internal level_end\"\nframes 5\n";
    SpawnedGame h, c;
    Start(h, "host", host, "--net-host", HostFlag());
    Start(c, "client", client, "--net-join", JoinFlag());
    Finish(h);
    Finish(c);
    ExpectOneAgreedMatch(h, c);
    auto ready = h.Lines("is ready");
    ASSERT_EQ(ready.size(), 2u);
    EXPECT_EQ(ready[0], hostFirst ? "GameManager: client 0 is ready" : "GameManager: client 1 is ready");
}

INSTANTIATE_TEST_SUITE_P(Orders, ReadyInEitherOrder,
                         ::testing::Values(ReadyOrder{"host_first", true},
                                           ReadyOrder{"joining_phone_first", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlineMatch, APhoneLeavingMidMatchSendsTheOtherBackToTheMenu) {
    std::string host = std::string(kConnectHost) + "click Canvas/OnlineVs/ReadyButton\n" + kPlay +
                       Taps(3, 2) + "await 15 \"GameManager: client 1 left the online match\"\nframes 5\n";
    std::string client = std::string(kConnectClient) + "click Canvas/OnlineVs/ReadyButton\n" + kPlay +
                         "await 15 \"Player: Divider at 30\"\nquit\n";
    SpawnedGame h, c;
    Start(h, "host", host, "--net-host", HostFlag());
    Start(c, "client", client, "--net-join", JoinFlag());
    Finish(h);
    Finish(c);
    EXPECT_EQ(h.exitCode, 0) << h.output;
    EXPECT_EQ(c.exitCode, 0) << c.output;
    EXPECT_EQ(h.Count("level_end"), 0);  // nobody won a match that nobody finished
    EXPECT_EQ(h.Count("NuvelNetworkManager: NetworkManager_OnServerStopped LocalClientId 0"), 1);
}

// A UDP relay between the joining phone and the host that drops, repeats and delays datagrams.
class ImpairedLink {
public:
    ImpairedLink(uint16_t listenPort, uint16_t hostPort, double loss, double duplicate, int delayMs)
        : loss_(loss), duplicate_(duplicate), delay_(delayMs) {
        sock_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(listenPort);
        ::bind(sock_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        up_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        host_ = a;
        host_.sin_port = htons(hostPort);
        thread_ = std::thread([this] { Run(); });
    }
    ~ImpairedLink() {
        stop_ = true;
        thread_.join();
        ::close(sock_);
        ::close(up_);
    }
    std::atomic<int> dropped{0}, duplicated{0}, toHost{0}, toClient{0};

private:
    struct Pending {
        Clock::time_point at;
        bool toHost;
        std::vector<char> data;
    };
    void Run() {
        std::mt19937 rng(17);
        std::uniform_real_distribution<double> u(0, 1);
        std::deque<Pending> queue;
        char buf[4096];
        auto until = Clock::now() + std::chrono::seconds(30);
        while (!stop_ && Clock::now() < until) {
            pollfd fds[2] = {{sock_, POLLIN, 0}, {up_, POLLIN, 0}};
            ::poll(fds, 2, 2);
            for (int i = 0; i < 2; ++i) {
                if (!(fds[i].revents & POLLIN)) continue;
                sockaddr_in from{};
                socklen_t n = sizeof from;
                ssize_t len =
                    ::recvfrom(fds[i].fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &n);
                if (len <= 0) continue;
                if (i == 0) client_ = from, haveClient_ = true;
                if (u(rng) < loss_) {
                    ++dropped;
                    continue;
                }
                int copies = u(rng) < duplicate_ ? 2 : 1;
                duplicated += copies - 1;
                for (int k = 0; k < copies; ++k)
                    queue.push_back({Clock::now() + std::chrono::milliseconds(delay_), i == 0,
                                     std::vector<char>(buf, buf + len)});
            }
            while (!queue.empty() && queue.front().at <= Clock::now()) {
                Pending& p = queue.front();
                ++(p.toHost ? toHost : toClient);
                if (p.toHost)
                    ::sendto(up_, p.data.data(), p.data.size(), 0, reinterpret_cast<sockaddr*>(&host_),
                             sizeof host_);
                else if (haveClient_)
                    ::sendto(sock_, p.data.data(), p.data.size(), 0, reinterpret_cast<sockaddr*>(&client_),
                             sizeof client_);
                queue.pop_front();
            }
        }
    }
    double loss_, duplicate_;
    int delay_;
    int sock_ = -1, up_ = -1;
    sockaddr_in host_{}, client_{};
    bool haveClient_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(OnlineMatch, ALossyDelayedNetworkStillEndsWithOneAgreedWinner) {
    uint16_t relayPort = FreeUdpPort();
    ImpairedLink link(relayPort, port, 0.10, 0.05, 100);
    // The host waits a little between taps so the joining phone's pulls land in the middle of it.
    std::string host = Connect(15) + "click Canvas/OnlineVs/ReadyButton\n" + Play(15) +
                       "await 15 \"Player: Player Pulled Opponent\"\n" + Taps(60, 2, 0.01) +
                       "await 20 \"FirebaseManager: SendEvent_Internal level_end\"\n" + "sleep 2\n";
    std::string client = Connect(15) + "click Canvas/OnlineVs/ReadyButton\n" + Play(15) + Taps(5, 2) +
                         "await 20 \"FirebaseManager: SendEvent_Internal level_end\"\nframes 5\n";
    SpawnedGame h, c;
    Start(h, "host", host, "--net-host", HostFlag());
    Start(c, "client", client, "--net-join", JoinFlag(relayPort));
    Finish(h, 60);
    Finish(c, 60);
    ExpectOneAgreedMatch(h, c);
    EXPECT_GT(link.dropped, 0);
}

}  // namespace
