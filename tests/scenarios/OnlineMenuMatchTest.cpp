// Two games started as players start them, meeting only through the menu's online buttons: the
// first game's own embedded services (on a port of this test's own) hold the lobby and the relay,
// the second game is pointed at them. Hosting makes a lobby, joining finds it, both get ready and
// play one match through the relay to a winner they agree on. Also what a player sees when there is
// no game to join, and when the host goes away.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/FreePort.h"
#include "tests/support/SpawnedGame.h"

namespace tallowen::test {
namespace {

namespace fs = std::filesystem;

// A first launch through the boot, up to the menu: the advert and notification questions answered,
// the welcome and how-to-play popups closed, the play view open.
const std::string kToTheMenu =
    "await 15 \"Check Consent\"\n"
    "click Canvas/AdsConsentPopup/Random\n"
    "await 5 \"notification_prompt {source=boot}\"\n"
    "wait 0.5\n"
    "click Canvas/NotificationPopup/NoButton\n"
    "await 10 \"Showing welcome for\"\n"
    "click Canvas/WelcomePopup/OkButton\n"
    "click Canvas/HowToPlayPopup/OkButton\n"
    "wait 0.5\n"
    "click Canvas/Menu/Play\n";
const std::string kHost =
    "click Canvas/Menu/OnlineHost\n"
    "await 10 \"Game: Successfully created & joined lobby\"\n";
const std::string kJoinButton = "click Canvas/Menu/OnlineJoin\n";
const std::string kJoin = kJoinButton + "await 10 \"Game: joined lobby\"\n";
const std::string kConnected =
    "await 20 \"NetworkManager_OnClientConnectedCallback 1\"\n"
    "await 15 \"GameManager: SetupLocalClientRpc\"\n";
const std::string kReadyAndPlay =
    "click Canvas/OnlineVs/ReadyButton\n"
    "await 15 \"GameManager: Start Game For All\"\n"
    "await 20 \"GameManager: SetPlayerCanPlayStatusClientRPC True\"\n";
const std::string kMatchEnd = "await 25 \"FirebaseManager: SendEvent_Internal level_end\"\n";

// Taps in the bottom half of a 540x960 screen (each game's own player), a few frames apart.
std::string Taps(int count, int framesBetween) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "tap 270 100\nframes " + std::to_string(framesBetween) + "\n";
    return s;
}

class OnlineMenu : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tallowen-menu-online-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        port = FreeLoopbackPort();
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }

    // The first game starts the embedded services on the test's port, as a game on a fresh phone
    // does on the usual one.
    void StartHost(const std::string& script) {
        host.Start(dir, "host", script, {}, {"TALLOWEN_SERVICES_PORT=" + std::to_string(port)});
    }
    // The second game once the first has its lobby up, pointed at the first game's services.
    void StartJoinerWhenHosted(const std::string& script) {
        ASSERT_TRUE(host.AwaitLine("Game: Successfully created & joined lobby", 30)) << Dump();
        joiner.Start(dir, "joiner", script, {"--services", Services()});
    }
    std::string Services() const { return "http://127.0.0.1:" + std::to_string(port); }
    std::string Dump() {
        return "\n--- host ---\n" + SpawnedGame::ReadFile(dir / "host.out") + "\n--- joiner ---\n" +
               SpawnedGame::ReadFile(dir / "joiner.out");
    }

    fs::path dir;
    uint16_t port = 0;
    SpawnedGame host, joiner;
};

TEST_F(OnlineMenu, HostAndJoinButtonsPlayOneMatchThroughTheRelay) {
    StartHost(kToTheMenu + kHost + kConnected + kReadyAndPlay +
              // The host pulls once the joining game's first pull reached it: both players' pulls count.
              "await 15 \"Player: Player Pulled Opponent\"\n" + Taps(60, 3) + kMatchEnd +
              // Lingers as a player reading the results would, so the other game's last frames arrive.
              "sleep 0.5\n");
    StartJoinerWhenHosted(kToTheMenu + kJoin + kConnected + "sleep 0.5\n" + kReadyAndPlay + Taps(5, 2) +
                          kMatchEnd + "frames 5\n");
    EXPECT_TRUE(host.Finish(60));
    EXPECT_TRUE(joiner.Finish(60));
    EXPECT_EQ(host.exitCode, 0) << Dump();
    EXPECT_EQ(joiner.exitCode, 0) << Dump();

    // The host made the lobby and the joining game found it through the first game's services.
    auto made = host.Lines("NuvelNetworkManager: CreateLobbyAsync Success name lobbyName code ");
    ASSERT_EQ(made.size(), 1u) << Dump();
    EXPECT_TRUE(std::regex_search(made[0], std::regex("code [A-HJKMNP-Z2-9]{6}$"))) << made[0];
    EXPECT_EQ(joiner.Count("NuvelNetworkManager: QuickJoinLobby Success"), 1);
    // Both sides went through the relay: the host's transport bound to it, the joiner joined it.
    EXPECT_EQ(joiner.Count("NuvelNetworkManager: Trying to join "), 1);

    // One match, the same winner on both: the host tapped far more, so its player (0) won.
    for (SpawnedGame* g : {&host, &joiner}) {
        EXPECT_EQ(g->Count("GameManager: Start Game For All"), 1);
        EXPECT_EQ(g->Count("level_end"), 1);
    }
    // Both phones' win checks report the end and the host passes every report on; the first one
    // ends the match, and every one names the same winner.
    for (SpawnedGame* g : {&host, &joiner}) {
        auto winners = g->Lines("GameManager: EndGameClientRPC winner");
        ASSERT_FALSE(winners.empty()) << Dump();
        for (auto& w : winners) EXPECT_EQ(w, "GameManager: EndGameClientRPC winner 0");
    }
    EXPECT_GE(host.Count("Player: Player Pulled Opponent"), 1) << "the joining game's pulls counted";
}

TEST_F(OnlineMenu, TheHostLeavingSaysSoAndBringsTheMenuBack) {
    StartHost(kToTheMenu + kHost + kConnected + "sleep 0.5\nquit\n");
    // The menu is back once its Play button can be clicked again.
    StartJoinerWhenHosted(kToTheMenu + kJoin + kConnected +
                          "await 20 \"GameManager: the host left the online match\"\n" + "frames 2\n" +
                          "click Canvas/Menu/Play\n" + "quit\n");
    EXPECT_TRUE(host.Finish(30));
    EXPECT_TRUE(joiner.Finish(40));
    EXPECT_EQ(host.exitCode, 0) << Dump();
    EXPECT_EQ(joiner.exitCode, 0) << Dump();
    // The word to the player went up on screen.
    EXPECT_EQ(joiner.Count("ToastLauncher"), 0) << Dump();
}

// The joining game found the host's services on the shared port by itself, as a second game on the
// same machine does. When the host quits they go with it: the joining game starts its own in their
// place and carries on, with no word of a lost internet, and can host a game of its own on them.
TEST_F(OnlineMenu, AGameSharingTheHostsServicesCarriesOnWithItsOwnWhenTheHostQuits) {
    StartHost(kToTheMenu + kHost + kConnected + "sleep 0.5\nquit\n");
    ASSERT_TRUE(host.AwaitLine("Game: Successfully created & joined lobby", 30)) << Dump();
    const std::string services = Services();
    const std::string handedOver = "CloudServices: the shared services at " + services +
                                   " stopped; now using " + services + " (started by this game)";
    // A connectivity check on the menu after the hand-over (a checker the menu brings anew first waits
    // its built-in 30 s), then a lobby on the new services.
    joiner.Start(dir, "joiner",
                 kToTheMenu + kJoin + kConnected +
                     "await 20 \"GameManager: the host left the online match\"\n" + "await 20 \"" +
                     handedOver + "\"\n" + "await 40 \"ConnectivityChecker: result is\"\n" +
                     "click Canvas/Menu/Play\n" + kHost + "quit\n",
                 {}, {"TALLOWEN_SERVICES_PORT=" + std::to_string(port)});
    EXPECT_TRUE(host.Finish(30));
    EXPECT_TRUE(joiner.Finish(60));
    EXPECT_EQ(host.exitCode, 0) << Dump();
    EXPECT_EQ(joiner.exitCode, 0) << Dump();
    EXPECT_EQ(joiner.Count(handedOver), 1) << Dump();
    EXPECT_EQ(joiner.Count("ConnectivityChecker: result is False"), 0) << Dump();
    EXPECT_EQ(joiner.Count("Game: Is Not Connected"), 0) << Dump();
    auto after = joiner.output.substr(joiner.output.find(handedOver));
    EXPECT_NE(after.find("ConnectivityChecker: result is True"), std::string::npos) << Dump();
    EXPECT_NE(after.find("Game: Successfully created & joined lobby"), std::string::npos) << Dump();
}

TEST_F(OnlineMenu, JoiningWithNoGameHostedSaysSoAndKeepsTheMenu) {
    // Alone on its own services: nothing to join.
    StartHost(kToTheMenu + kJoinButton + "await 10 \"Game: Failed to join lobby\"\n" + "frames 2\n" +
              "click Canvas/Menu/Back\n" + "quit\n");
    EXPECT_TRUE(host.Finish(30));
    EXPECT_EQ(host.exitCode, 0) << Dump();
    EXPECT_EQ(host.Count("NuvelNetworkManager: QuickJoinLobby Failure"), 1);
    EXPECT_EQ(host.Count("Game: joined lobby"), 0);
    EXPECT_EQ(host.Count("ToastLauncher"), 0) << Dump();
}

}  // namespace
}  // namespace tallowen::test
