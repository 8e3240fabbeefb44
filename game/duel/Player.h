#pragma once
// One half of the board: its figure and colour, its side, its input and, for the top half, the bot.
// Each frame a human half looks for a press in its own half of the screen and a bot half counts
// time to its interval; either way the half pulls: it raises PlayerPulledEvent (Game moves the
// Divider), shows a splash and plays a pull sound.
//
// Online, the halves are networked copies spawned by the host, one per phone's player. Only this
// phone's own half takes taps, in the bottom half of the screen where this phone shows it; a tap
// moves nothing by itself but asks the host (PlayerPulledServerRPC), which relays it to every phone
// (PlayerPulledClientRPC), and each phone moves its Divider on receipt. Every phone thus applies the
// same pulls in the host's order, so both boards agree after every pull.
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/ui/Image.h"
#include "game/GameCommon.h"
#include "game/duel/PlayerData.h"
#include "game/duel/PlayerSide.h"
#include "game/online/GameManager.h"
#include "platform/net/NetworkBehaviour.h"

namespace tallowen {

class Player : public platform::net::NetworkBehaviour {
public:
    using PulledHandler = std::function<void(Player* sender, PlayerSide side)>;
    using ReadyHandler = std::function<void(Player* sender, bool ready)>;

    // The networked-object layer knows the class by this name and its calls by these ids.
    static constexpr const char* kNetworkTypeName = "Player";
    struct RemoteCall {
        uint32_t id;
        const char* name;
    };
    static constexpr uint32_t kOnPlayerInitServerRPC = 3364012449u;
    static constexpr uint32_t kPlayerPulledServerRPC = 2590169112u;
    static constexpr uint32_t kPlayerPulledClientRPC = 668652192u;
    static constexpr uint32_t kPlayerMovedAfterPullClientRPC = 2996141097u;
    static constexpr std::array<RemoteCall, 4> kRemoteCalls{{
        {kOnPlayerInitServerRPC, "OnPlayerInitServerRPC"},
        {kPlayerPulledServerRPC, "PlayerPulledServerRPC"},
        {kPlayerPulledClientRPC, "PlayerPulledClientRPC"},
        {kPlayerMovedAfterPullClientRPC, "PlayerMovedAfterPullClientRPC"},
    }};

    // Scene settings and state, in the order the half keeps them.
    PlayerSide playerSide = PlayerSide::Opponent;
    PlayerDataPtr playerProps = std::make_shared<PlayerData>();
    // Assign to replace the handlers, push_back to add one.
    std::vector<PulledHandler> PlayerPulledEvent;
    // A pull relayed by the host: `delta` is the Divider's move in world units as this phone sees
    // it. The half does not move the Divider itself; whoever owns it listens (the scene wires Game).
    using RemotePullHandler = std::function<void(Player* sender, float delta)>;
    std::vector<RemotePullHandler> RemotePullEvent;
    std::vector<ReadyHandler> PlayerIsReadyEvent;  // never raised
    engine::Image* body = nullptr;
    std::vector<GameObject*> splashes;
    std::vector<AudioClipPtr> pullAudios;
    float SplashVisibleTime = 0.2f;  // real-time seconds
    float MoveDelta = 20;            // the remote pull's step, world units
    RectTransform* rect = nullptr;
    float HalfScreenHeight = 0;
    bool isBot = false;
    bool canPlay = false;
    std::mt19937 rand{std::random_device{}()};
    float botFrequency = 0.5f;
    float botTimeCounter = 0;
    int playerIndex = -1;
    bool canControl = false;
    // Scene setting for networked halves: the remote pull moves the Divider by Game's own step, so
    // an online match takes as many pulls as one on a single screen.
    bool moveDeltaFollowsGame = false;

    void Init(PlayerSide side, bool bot, PlayerDataPtr DesiredPlayerProps, bool controlling);
    void SetAsBot(float frequency);
    void SetColor(Color color);
    void SetSide(PlayerSide side);
    void Show();
    void Hide();
    void Instance_OnPlayerCanPlayGame(Object* sender, const GameManager::OnPlayerCanPlayChangedEventArgs& e);
    void Player_OnAllPlayerReadyToPlay(Object* sender, const EventArgs& args);
    void Instance_OnPlayerDataNetworkListChanged(Object* sender, const EventArgs& args);
    void ShowVS();
    void SetReadyForGame();

    void PlayerPulled();
    void PlayerMovedAfterPull();
    void ShowSplash();

    // Remote calls. Sending does nothing while no networked game listens; the On... bodies are what a
    // receiving peer runs, `isHost` telling which end of the match it is.
    void OnPlayerInitServerRPC();
    void PlayerPulledServerRPC(PlayerSide side);
    void PlayerPulledClientRPC(PlayerSide side);
    void PlayerMovedAfterPullClientRPC();
    void OnReceive_OnPlayerInitServerRPC(uint64_t senderClientId);
    void OnReceive_PlayerPulledClientRPC(PlayerSide side, bool isHost);
    void OnReceive_PlayerMovedAfterPullClientRPC();

    // A networked half of a running online game, and whether it is this phone's own player (the
    // host plays You, the joining phone Opponent).
    bool IsOnlineHalf() const;
    bool IsThisPhonesHalf() const;

    std::string GetTypeName() const override { return kNetworkTypeName; }
    void InitializeRpcs() override;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void PlaceBySide();
    void StandUnder(const char* path, const char* what);
    int lastScreenHeight_ = -1;
};

}  // namespace tallowen
