#pragma once
// The networked match manager: on the host it keeps one NetworkPlayerData per connection in a
// replicated list, makes and spawns the two networked halves and runs the ready handshake that starts
// the count-down on both phones; on every phone it checks each frame of a running online match
// whether the Divider reached a border line, reports the winner to the host, and ends the match with
// the winner's colour when the host relays it. While no networked game runs every remote call does
// nothing, so in a match on one phone the manager stays inert.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/GameCommon.h"
#include "game/framework/SceneSingleton.h"
#include "game/online/NetworkPlayerData.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkList.h"

namespace tallowen {

struct EventArgs {
    virtual ~EventArgs() = default;
};

// A multicast event: handlers run in the order they were added, each with the raiser as sender.
// Adding and removing may happen on any thread; raising works on a snapshot of the handlers.
template <class Args>
class MatchEvent {
public:
    using Handler = std::function<void(Object* sender, const Args& args)>;

    int Add(Handler h) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>(*handlers_);
        next->push_back({++lastId_, std::move(h)});
        handlers_ = std::move(next);
        return lastId_;
    }
    void Remove(int id) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>(*handlers_);
        std::erase_if(*next, [id](auto& e) { return e.first == id; });
        handlers_ = std::move(next);
    }
    void Raise(Object* sender, const Args& args) const {
        std::shared_ptr<const List> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = handlers_;
        }
        for (auto& [id, h] : *snapshot)
            if (h) h(sender, args);
    }
    size_t count() const {
        std::lock_guard lock(mutex_);
        return handlers_->size();
    }

private:
    using List = std::vector<std::pair<int, Handler>>;
    mutable std::mutex mutex_;
    std::shared_ptr<const List> handlers_ = std::make_shared<List>();
    int lastId_ = 0;
};

class GameManager : public platform::net::NetworkBehaviour, public SceneSingleton<GameManager> {
public:
    struct OnPlayerCanPlayChangedEventArgs : EventArgs {
        bool canPlay = false;
    };

    // The calls, in the order they are registered, with their ids.
    static constexpr uint32_t kSpawnPlayersOnServerRpc = 3386670248u;
    static constexpr uint32_t kSpawnPlayersOnClientRPC = 3641450231u;
    static constexpr uint32_t kSetupLocalClientRpc = 3279786313u;
    static constexpr uint32_t kSetPlayerColorServerRpc = 3566997078u;
    static constexpr uint32_t kSetPlayerNameServerRpc = 3291339421u;
    static constexpr uint32_t kSetPlayerIdServerRpc = 2983037678u;
    static constexpr uint32_t kSetPlayerReadyServerRPC = 184958682u;
    static constexpr uint32_t kStartCountDownForAllClientsClientRPC = 1982675301u;
    static constexpr uint32_t kEndGameServerRPC = 1134595264u;
    static constexpr uint32_t kEndGameClientRPC = 1875640543u;
    static constexpr uint32_t kSetPlayerCanPlayStatusClientRPC = 220556529u;
    // Scene objects placed on every phone are known on the network by these ids.
    static constexpr uint64_t kSceneObjectId = 1;

    // Scene settings.
    Ref<engine::Button> readyButton;
    engine::Prefab PlayerTemplate_You;
    engine::Prefab PlayerTemplate_Opponent;
    Ref<engine::Text> youName, opponentName;  // never read or written
    Ref<Transform> Divider;
    // The lines whose reaching reports the host (A, id 0) or the joining phone (B, id 1) as winner.
    // The scene gives the host's view: the host's own line is the bottom one; the joining phone,
    // which shows the board turned, swaps them when it connects.
    Ref<Transform> PlayerABorder;
    Ref<Transform> PlayerBBorder;

    // Run-time state.
    platform::net::NetworkList<NetworkPlayerData> playerDataNetworkList{8};
    std::string playerName;
    bool GameIsRunning = false;  // this manager's own flag: while true the winner check runs
    std::map<uint64_t, bool> playerReadyDictionary;
    std::vector<Ref<platform::net::NetworkObject>> players;

    MatchEvent<EventArgs> OnLocalPlayerReadyChanged;
    MatchEvent<EventArgs> OnAllPlayerReadyToPlay;
    MatchEvent<EventArgs> OnPlayerDataNetworkListChanged;
    MatchEvent<OnPlayerCanPlayChangedEventArgs> OnPlayerCanPlayGame;

    // ---- Remote calls: sending does nothing while no networked game listens (see
    // NetworkBehaviour.h for who runs what where).
    void SpawnPlayersOnServerRpc();
    void SpawnPlayersOnClientRPC(uint64_t playerId);
    void SetupLocalClientRpc();
    void SetPlayerColorServerRpc(const std::optional<std::u16string>& colorId);
    void SetPlayerNameServerRpc(const std::optional<std::u16string>& name);
    void SetPlayerIdServerRpc(const std::optional<std::u16string>& playerId);
    void SetPlayerReadyServerRPC();
    void StartCountDownForAllClientsClientRPC();
    void EndGameServerRPC(uint64_t clientId);
    void EndGameClientRPC(uint64_t clientId);
    void SetPlayerCanPlayStatusClientRPC(bool canPlay);

    // ---- Record lookups
    int GetPlayerDataIndexFromClientId(uint64_t clientId) const;  // -1 when none
    NetworkPlayerData GetPlayerDataFromClientId(uint64_t clientId) const;
    NetworkPlayerData GetPlayerData() const;
    NetworkPlayerData GetPlayerDataFromPlayerIndex(int index) const;
    bool IsPlayerIndexConnected(int index) const;
    std::string GetPlayerName() const { return playerName; }
    void SetPlayerName(const std::string& name);
    void InitPlayer(uint64_t clientId);
    void RegisterAsClient() {}
    void RegisterAsHost() {}

    // Whether a networked game runs, and whether this phone hosts it.
    bool IsNetworkRunning() const { return IsListening(); }
    bool IsHost() const { return NetworkBehaviour::IsHost(); }
    // The cloud services' player id; absent while the phone is not signed in.
    static std::optional<std::string> CloudPlayerId();

    void Network_OnClientConnected(Object* sender, uint64_t clientId);
    void Network_OnClientDisconnected(Object* sender, uint64_t clientId);
    void ReadyButton_OnClick();
    void MakePlayerReady();
    // The winner check of one frame (Update runs it while GameIsRunning).
    void CheckWinner();

    std::string GetTypeName() const override { return "GameManager"; }
    void InitializeVariables() override;
    void InitializeRpcs() override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void StoreField(uint64_t sender, const std::optional<std::u16string>& text,
                    FixedText61 NetworkPlayerData::*field);
    void MakeHalf(const engine::Prefab& prefab, const char* label, uint64_t clientId);
    void ForgetMatch();
    bool Reached(Transform* line) const;
    int stoppedHandler_ = -1;
};

}  // namespace tallowen
