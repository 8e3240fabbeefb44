#include "game/online/NuvelNetworkManager.h"

#include "platform/net/NetworkManager.h"

namespace tallowen {

namespace {
uint64_t LocalId() {
    auto* nm = platform::net::NetworkManager::Singleton();
    return nm ? nm->LocalClientId() : 0;
}
}  // namespace

void NuvelNetworkManager::Awake() {
    BecomeInstance();
}

void NuvelNetworkManager::OnDestroy() {
    LeaveInstance();
}

void NuvelNetworkManager::Start() {
    auto* nm = platform::net::NetworkManager::Singleton();
    if (!nm) return;
    Ref<NuvelNetworkManager> self(this);
    nm->OnClientConnectedCallback.push_back([self](uint64_t id) {
        if (self) self->NetworkManager_OnClientConnectedCallback(id);
    });
    nm->OnClientDisconnectCallback.push_back([self](uint64_t id) {
        if (self) self->NetworkManager_OnClientDisconnectCallback(id);
    });
    nm->OnClientStarted.push_back([self] {
        if (self) self->NetworkManager_OnClientStarted();
    });
    nm->OnClientStopped.push_back([self](bool wasHost) {
        if (self) self->NetworkManager_OnClientStopped(wasHost);
    });
    nm->OnServerStarted.push_back([self] {
        if (self) self->NetworkManager_OnServerStarted();
    });
    nm->OnServerStopped.push_back([self](bool wasHost) {
        if (self) self->NetworkManager_OnServerStopped(wasHost);
    });
    nm->OnTransportFailure.push_back([self] {
        if (self) self->NetworkManager_OnTransportFailure();
    });
}

void NuvelNetworkManager::NetworkManager_OnClientConnectedCallback(uint64_t clientId) {
    Debug::Log(Format("NuvelNetworkManager: NetworkManager_OnClientConnectedCallback {0}", clientId));
    if (OnClientConnected.count() > 0) OnClientConnected.Raise(this, clientId);
}

void NuvelNetworkManager::NetworkManager_OnClientDisconnectCallback(uint64_t clientId) {
    Debug::Log(Format("NuvelNetworkManager: NetworkManager_OnClientDisconnectCallback {0}", clientId));
    if (OnClientDisconnected.count() > 0) OnClientDisconnected.Raise(this, clientId);
}

void NuvelNetworkManager::NetworkManager_OnClientStarted() {
    Debug::Log(Format("NuvelNetworkManager: NetworkManager_OnClientStarted LocalClientId {0}", LocalId()));
}

void NuvelNetworkManager::NetworkManager_OnClientStopped(bool) {
    Debug::Log(Format("NuvelNetworkManager: NetworkManager_OnClientStopped LocalClientId {0}", LocalId()));
}

void NuvelNetworkManager::NetworkManager_OnServerStarted() {
    Debug::Log(Format("NuvelNetworkManager: NetworkManager_OnServerStarted LocalClientId {0}", LocalId()));
}

void NuvelNetworkManager::NetworkManager_OnServerStopped(bool) {
    Debug::Log(Format("NuvelNetworkManager: NetworkManager_OnServerStopped LocalClientId {0}", LocalId()));
}

void NuvelNetworkManager::NetworkManager_OnTransportFailure() {
    Debug::Log(Format("NuvelNetworkManager: NetworkManager_OnTransportFailure LocalClientId {0}", LocalId()));
}

}  // namespace tallowen
