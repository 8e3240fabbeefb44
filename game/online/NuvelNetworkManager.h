#pragma once
// The connection manager's networking side: it hears the networked-object layer's seven callbacks,
// logs each, and raises the client connect and disconnect callbacks again as its own two events,
// which the match manager hears. Lobby and relay join this later; until then a game connects by
// address (the developer options --net-host and --net-join).
#include <cstdint>

#include "game/GameCommon.h"
#include "game/framework/SceneSingleton.h"
#include "game/online/GameManager.h"

namespace tallowen {

class NuvelNetworkManager : public Component, public SceneSingleton<NuvelNetworkManager> {
public:
    MatchEvent<uint64_t> OnClientConnected;
    MatchEvent<uint64_t> OnClientDisconnected;

    void NetworkManager_OnClientConnectedCallback(uint64_t clientId);
    void NetworkManager_OnClientDisconnectCallback(uint64_t clientId);
    void NetworkManager_OnClientStarted();
    void NetworkManager_OnClientStopped(bool wasHost);
    void NetworkManager_OnServerStarted();
    void NetworkManager_OnServerStopped(bool wasHost);
    void NetworkManager_OnTransportFailure();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace tallowen
