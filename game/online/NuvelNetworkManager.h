#pragma once
// Brings two games together online. The host gets a relay allocation for one connection, points the
// transport at it, makes a two-player lobby whose member-only data carries the relay's join code and
// starts as host; the joining game quick-joins, reads the code, joins the relay and starts as a
// client. While this game hosts the lobby it pings it every heartBeatMaxTimer seconds of real time;
// at quit it deletes every lobby it made, oldest first, waiting a bounded moment for the answers.
//
// It also hears the networked-object layer's seven callbacks, logs each, and raises the client
// connect and disconnect callbacks again as its own two events, which the match manager hears.
// Main thread only; the started operations report through their actions or only by log lines.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/Task.h"
#include "game/GameCommon.h"
#include "game/framework/SceneSingleton.h"
#include "game/online/GameManager.h"
#include "platform/net/LobbyService.h"

namespace tallowen {

class NuvelNetworkManager : public Component, public SceneSingleton<NuvelNetworkManager> {
public:
    using Action = std::function<void()>;
    static constexpr const char* KEY_RELAY_JOIN_CODE = "RelayJoinCode";
    // How long the quit waits for its lobby deletions to be answered.
    static constexpr int kQuitWaitMilliseconds = 2000;

    MatchEvent<uint64_t> OnClientConnected;
    MatchEvent<uint64_t> OnClientDisconnected;

    float heartBeatMaxTimer = 15.0f;
    float heartBeatTimer = 0.0f;

    void CreateLobbyAsync(std::string lobbyName, bool isPrivate, Action successAction, Action failedAction);
    void QuickJoinLobby(Action successAction, Action failedAction);
    void LeaveLobbyAsync(std::string lobbyId);
    bool StartAsHost();
    engine::Task<bool> StartAsClient();
    engine::Task<std::string> GetJoinCodeFromRelay(std::function<void(const std::string&)> endAction,
                                                   Action errorAction);
    engine::Task<bool> JoinRelayUsingCode(std::string joinCode, Action endAction, Action errorAction);

    // The lobby this game created or joined last, as the service answered.
    const std::optional<platform::net::LobbyRecord>& joinedLobby() const { return joinedLobby_; }
    // The ids of the lobbies made during the run, oldest first.
    std::deque<std::string> CreatedLobbyIds() const;
    bool HasLobbyEventCallbacks() const { return lobbyEventCallbacks_ != nullptr; }

    void NetworkManager_OnClientConnectedCallback(uint64_t clientId);
    void NetworkManager_OnClientDisconnectCallback(uint64_t clientId);
    void NetworkManager_OnClientStarted();
    void NetworkManager_OnClientStopped(bool wasHost);
    void NetworkManager_OnServerStarted();
    void NetworkManager_OnServerStopped(bool wasHost);
    void NetworkManager_OnTransportFailure();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // For tests: what nothing in the game calls.
    engine::Task<bool> ListLobbiesForTest() { return ListLobbies(); }
    bool IsLobbyHostForTest() const { return IsLobbyHost(); }

private:
    bool IsLobbyHost() const;
    engine::Task<bool> ListLobbies();
    engine::Task<> CreateLobbyRoad(std::string lobbyName, Action successAction, Action failedAction);
    engine::Task<> QuickJoinRoad(Action successAction, Action failedAction);
    engine::Task<> LeaveRoad(std::string lobbyId);
    void PushCreated(const std::string& id);

    mutable std::mutex createdMutex_;
    std::deque<std::string> createdLobbyIds_;  // thread-safe: behind createdMutex_
    std::unique_ptr<platform::net::LobbyEventCallbacks> lobbyEventCallbacks_;
    std::optional<platform::net::LobbyRecord> joinedLobby_;
};

}  // namespace tallowen
