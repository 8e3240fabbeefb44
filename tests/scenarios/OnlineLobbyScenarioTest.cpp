// The menu's online buttons against a real tallowen-services on loopback: hosting makes a lobby and
// shows its code on the versus panel; joining with no open lobby says so and keeps the menu.
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/ui/Text.h"
#include "game/online/NuvelNetworkManager.h"
#include "platform/cloud/Authentication.h"
#include "platform/cloud/CloudServices.h"
#include "platform/cloud/CloudTestSupport.h"
#include "platform/net/NetworkManager.h"
#include "tests/scenarios/GameSceneFixture.h"

namespace tallowen::test {
namespace {

struct OnlineLobbyScenario : GameSceneFixture {
    void SetUp() override {
        GameSceneFixture::SetUp();
        server = platform::cloud::test::SignedInOnAServerOfItsOwn();
        // A fatal failure here leaves SetUp before the game launches. GoogleTest then skips the
        // test body but still runs TearDown, which therefore can't count on a network manager
        // being there.
        ASSERT_TRUE(server->started()) << server->error();
        LaunchWelcomed();
    }
    void TearDown() override {
        // Goes down from the user to the used: the network session first, then the cloud client,
        // and the server they talk to last.
        if (auto* nm = platform::net::NetworkManager::Singleton()) nm->Shutdown();
        platform::cloud::CloudServices::Shutdown();
        server.reset();
        platform::cloud::test::ForgetKeptFiles();
    }
    // Runs the game frame by frame until the condition holds, or gives up after 3 seconds of real
    // time. The condition is tested before the first frame, so one that already holds returns true
    // without advancing the game. The short sleep leaves the server real time to answer between
    // frames.
    template <class F>
    bool Until(F done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            runner.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    std::unique_ptr<services::test::ServerFixture> server;
};

TEST_F(OnlineLobbyScenario, HostingShowsTheVersusPanelWithTheLobbyCode) {
    // Captures from before the clicks, since the wait below looks for its line in this log.
    engine::LogCapture log;
    Click("Canvas/Menu/Play");
    Click("Canvas/Menu/OnlineHost");
    ASSERT_TRUE(Until([&] { return log.Has("Game: Successfully created & joined lobby"); }));
    EXPECT_FALSE(game->menu->gameObject()->activeSelf());
    EXPECT_TRUE(game->onlineVS->gameObject()->activeSelf());
    auto& lobby = NuvelNetworkManager::Instance()->joinedLobby();
    // Stops the test here if there is no lobby, as its code is read through it below.
    ASSERT_TRUE(lobby);
    auto* code = GameObject::Find("Canvas/OnlineVs/LobbyCode")->GetComponent<engine::Text>();
    EXPECT_EQ(code->text, "Code " + lobby->lobbyCode);
    EXPECT_TRUE(platform::net::NetworkManager::Singleton()->IsHost());
    EXPECT_TRUE(platform::net::NetworkManager::Singleton()->transport().relay());
}

TEST_F(OnlineLobbyScenario, JoiningWithNoOpenLobbySaysSoAndKeepsTheMenu) {
    engine::LogCapture log;
    Click("Canvas/Menu/Play");
    Click("Canvas/Menu/OnlineJoin");
    ASSERT_TRUE(Until([&] { return log.Has("Game: Failed to join lobby"); }));
    // A panel change arriving a few frames after the failure would still be caught by the checks
    // below.
    runner.Frames(5);
    EXPECT_TRUE(game->menu->gameObject()->activeSelf());
    EXPECT_FALSE(game->onlineVS->gameObject()->activeSelf());
    bool toast = false;
    for (auto& e : log.Entries()) toast = toast || e.text.find("no open lobby to join") != std::string::npos;
    EXPECT_TRUE(toast) << "the service's reason is in the log";
}

}  // namespace
}  // namespace tallowen::test
