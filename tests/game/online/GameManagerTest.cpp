// The match manager on a host that no other phone joined yet: its records, its calls run through
// the layer's receiving path with their exact payloads, the ready handshake, the winner check, and
// the call rules while no networked game runs.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>

#include "engine/Debug.h"
#include "game/duel/Player.h"
#include "game/online/GameManager.h"
#include "game/scenes/GameScene.h"
#include "platform/net/NetworkManager.h"
#include "tests/scenarios/GameSceneFixture.h"

namespace tallowen::test {
namespace {

using platform::net::Bytes;
using Kind = platform::net::NetworkBehaviour::RpcKind;

struct HostAlone : GameSceneFixture {
    GameManager* gm = nullptr;
    platform::net::NetworkManager* net = nullptr;

    void StartHosting() {
        LaunchWelcomed();
        gm = GameManager::Instance();
        net = platform::net::NetworkManager::Singleton();
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(net, nullptr);
        net->transport().SetConnectionData("127.0.0.1", 0);
        ASSERT_TRUE(net->StartHost());
        runner.Frame();
    }
    void TearDown() override {
        if (net) net->Shutdown();
    }
    // Runs a call on the host as the layer does when one arrives from `sender`.
    bool Receive(uint32_t id, Bytes payload, Kind kind, uint64_t sender = 0) {
        std::string why;
        return gm->ReceiveCall(id, payload, sender, kind, why);
    }
};

TEST_F(HostAlone, ItsOwnRecordAndAnUnspawnedHalf) {
    engine::LogCapture log;
    StartHosting();
    ASSERT_EQ(gm->playerDataNetworkList.Count(), 1);
    NetworkPlayerData me = gm->GetPlayerDataFromPlayerIndex(0);
    EXPECT_EQ(me.clientId, 0u);
    EXPECT_EQ(me.colorId.str(), "01acf8");  // player A's colour of the applied theme
    EXPECT_TRUE(std::regex_match(me.playerName.str(), std::regex("PlayerName[1-9][0-9][0-9]")));
    EXPECT_TRUE(me.playerId.empty());  // not signed in: the id travels as an absent text
    ASSERT_EQ(gm->players.size(), 1u);
    ASSERT_TRUE(gm->players[0]);
    EXPECT_EQ(gm->players[0]->gameObject()->name(), "You_0_");
    EXPECT_FALSE(gm->players[0]->IsSpawnedObject());
    EXPECT_FALSE(GameObject::Find("Canvas/OnlineVs/ReadyButton"));  // hidden until a second phone
    EXPECT_EQ(gm->GetPlayerDataIndexFromClientId(1), -1);
    EXPECT_TRUE(gm->GetPlayerDataFromClientId(7).Equals(NetworkPlayerData{}));
    EXPECT_TRUE(log.Has("NuvelNetworkManager: NetworkManager_OnServerStarted LocalClientId 0"));
    EXPECT_TRUE(log.Has("NuvelNetworkManager: NetworkManager_OnClientConnectedCallback 0"));
}

struct FieldCall {
    const char* name;
    uint32_t id;
    Bytes payload;
    std::string color, playerName;  // the record's fields afterwards ("=" : unchanged)
};
void PrintTo(const FieldCall& c, std::ostream* os) {
    *os << c.name;
}

class RecordCalls : public HostAlone, public ::testing::WithParamInterface<FieldCall> {};

TEST_P(RecordCalls, StoreTheSendersField) {
    StartHosting();
    NetworkPlayerData before = gm->GetPlayerDataFromClientId(0);
    ASSERT_TRUE(Receive(GetParam().id, GetParam().payload, Kind::Server));
    NetworkPlayerData after = gm->GetPlayerDataFromClientId(0);
    EXPECT_EQ(after.colorId.str(), GetParam().color == "=" ? before.colorId.str() : GetParam().color);
    EXPECT_EQ(after.playerName.str(),
              GetParam().playerName == "=" ? before.playerName.str() : GetParam().playerName);
}

Bytes TextPayload(const std::u16string& t) {
    platform::net::Writer w;
    w.Text(t);
    return w.Take();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordCalls,
    ::testing::Values(
        FieldCall{"colour",
                  GameManager::kSetPlayerColorServerRpc,
                  {0x01, 0x06, 0, 0, 0, 0x66, 0, 0x38, 0, 0x33, 0, 0x33, 0, 0x31, 0, 0x66, 0},
                  "f8331f",
                  "="},
        FieldCall{"empty_name", GameManager::kSetPlayerNameServerRpc, {0x01, 0, 0, 0, 0}, "=", ""},
        FieldCall{"long_name_is_cut", GameManager::kSetPlayerNameServerRpc,
                  TextPayload(std::u16string(70, u'n')), "=", std::string(61, 'n')},
        FieldCall{"absent_name_keeps_the_field", GameManager::kSetPlayerNameServerRpc, {0x00}, "=", "="},
        FieldCall{"absent_id_keeps_the_field", GameManager::kSetPlayerIdServerRpc, {0x00}, "=", "="}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostAlone, ACallFromAPhoneWithoutARecordChangesNothing) {
    StartHosting();
    NetworkPlayerData before = gm->GetPlayerDataFromClientId(0);
    ASSERT_TRUE(Receive(GameManager::kSetPlayerColorServerRpc, TextPayload(u"000000"), Kind::Server, 5));
    EXPECT_TRUE(gm->GetPlayerDataFromClientId(0).Equals(before));
    EXPECT_EQ(gm->playerDataNetworkList.Count(), 1);
}

TEST_F(HostAlone, ReadyStartsTheCountDownBeforeTheLocalReadyEventThenTheWinnerIsRelayed) {
    StartHosting();
    std::vector<std::string> order;
    gm->OnAllPlayerReadyToPlay.Add([&](Object*, const EventArgs&) { order.push_back("all ready"); });
    gm->OnLocalPlayerReadyChanged.Add([&](Object*, const EventArgs&) { order.push_back("local ready"); });
    engine::LogCapture log;
    gm->ReadyButton_OnClick();  // the only connected client: everyone is ready
    EXPECT_EQ(order, (std::vector<std::string>{"all ready", "local ready"}));
    EXPECT_TRUE(log.Has("GameManager: client 0 is ready"));
    EXPECT_TRUE(log.Has("GameManager: Start Game For All"));
    WaitForPlay();
    EXPECT_TRUE(gm->GameIsRunning);  // the host's own can-play reached its manager

    // The Divider exactly on the host's own line (the bottom one): winner 0, reported and relayed.
    game->Divider->SetPosition({game->Divider->position().x, game->PlayerBBorder->position().y, 0});
    runner.Frame();
    EXPECT_TRUE(log.Has("GameManager: EndGameClientRPC winner 0"));
    EXPECT_FALSE(game->GameIsRunning);
    EXPECT_FALSE(gm->GameIsRunning);
    EXPECT_EQ(Events("level_end"), 1);
}

TEST_F(HostAlone, AnEndNamingAPlayerWithoutARecordStillEndsTheMatch) {
    StartHosting();
    gm->ReadyButton_OnClick();
    WaitForPlay();
    engine::LogCapture log;
    ASSERT_TRUE(Receive(GameManager::kEndGameServerRPC, {0x71}, Kind::Server));  // winner 7
    EXPECT_TRUE(log.Contains("GameManager: winner 7 has no usable colour"));
    EXPECT_FALSE(game->GameIsRunning);
}

TEST_F(HostAlone, PullsMoveOnReceiptOnlyAndOnlyForTheirOwnPlayer) {
    StartHosting();
    gm->ReadyButton_OnClick();
    WaitForPlay();
    ASSERT_EQ(gm->players.size(), 1u);
    Player* you = gm->players[0]->GetComponent<Player>();
    ASSERT_NE(you, nullptr);
    auto pull = [&](uint32_t id, int32_t side, uint64_t sender, Kind kind) {
        platform::net::Writer w;
        w.I32(side);
        std::string why;
        return you->ReceiveCall(id, w.bytes(), sender, kind, why);
    };
    float start = game->DividerOffset();
    // The host's own pull, relayed to every phone and run here: towards the host's bottom line.
    ASSERT_TRUE(pull(Player::kPlayerPulledServerRPC, 1, 0, Kind::Server));
    EXPECT_FLOAT_EQ(game->DividerOffset(), start - GameScene::kPullStepCanvasUnits);
    // The other phone cannot pull for the host's player, nor name another side.
    ASSERT_TRUE(pull(Player::kPlayerPulledServerRPC, 1, 1, Kind::Server));
    ASSERT_TRUE(pull(Player::kPlayerPulledServerRPC, 0, 0, Kind::Server));
    EXPECT_FLOAT_EQ(game->DividerOffset(), start - GameScene::kPullStepCanvasUnits);
    // A side that is no side moves nothing; a short payload is refused.
    ASSERT_TRUE(pull(Player::kPlayerPulledClientRPC, 7, 0, Kind::Client));
    EXPECT_FLOAT_EQ(game->DividerOffset(), start - GameScene::kPullStepCanvasUnits);
    std::string why;
    EXPECT_FALSE(you->ReceiveCall(Player::kPlayerPulledClientRPC, Bytes{1, 0}, 0, Kind::Client, why));
}

TEST_F(HostAlone, WithoutANetworkedGameEveryCallDoesNothing) {
    LaunchWelcomed();
    GameManager* manager = GameManager::Instance();
    engine::LogCapture log;
    manager->SetPlayerCanPlayStatusClientRPC(true);
    manager->SetPlayerReadyServerRPC();
    manager->EndGameServerRPC(0);
    EXPECT_FALSE(manager->GameIsRunning);
    EXPECT_EQ(log.CountContaining("GameManager:"), 0);
    EXPECT_EQ(manager->playerDataNetworkList.Count(), 0);
    manager->SetPlayerName("  Ada  ");
    EXPECT_EQ(manager->GetPlayerName(), "Ada");
}

}  // namespace
}  // namespace tallowen::test
