/*
 * Brings two phones together for an online match through a lobby and a relay. The host road gets a
 * relay join code, stores it in a new lobby and starts hosting; the joining road quick-joins a
 * lobby, reads the code from it and starts as a client. On both roads the transport must point at
 * the relay before host or client starts. Both keep the lobby in joinedLobby_, which Update reads
 * to send heartbeats while this phone hosts it. Ids of created lobbies are kept separately so that
 * quitting can delete them. Connects and disconnects reported by the networking layer are passed
 * on as events.
 */
#include "game/online/NuvelNetworkManager.h"

#include <chrono>
#include <thread>

#include "engine/MainThreadQueue.h"
#include "engine/Time.h"
#include "game/services/NuvelServicesManager.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/RelayService.h"

namespace tallowen {

namespace {
using platform::net::LobbyServiceException;
using platform::net::RelayServiceException;

// Gives 0 when there is no networking layer, which is also the id GameManager.h gives the host.
// That is good enough for the log lines that use it, but a 0 here does not prove that this phone
// hosts.
uint64_t LocalId() {
    auto* nm = platform::net::NetworkManager::Singleton();
    return nm ? nm->LocalClientId() : 0;
}

// An empty string stands for "no services object"; IsLobbyHost relies on that to answer false.
std::string SignedInPlayerId() {
    NuvelServicesManager* services = NuvelServicesManager::Instance();
    return services ? services->GetPlayerId() : std::string();
}

// Actions may be empty, as when CreateLobbyRoad passes nullptr to GetJoinCodeFromRelay, so each is
// tested before it is run.
void Call(const NuvelNetworkManager::Action& a) {
    if (a) a();
}

// Started work that reports through its actions: nobody awaits the task itself.
void Detach(engine::Task<> task) {
    (void)task;
}
}  // namespace

void NuvelNetworkManager::Awake() {
    BecomeInstance();
}

void NuvelNetworkManager::OnDestroy() {
    lobbyEventCallbacks_.reset();
    LeaveInstance();
}

void NuvelNetworkManager::Start() {
    // Built now and never subscribed to a lobby: nothing the lobby service reports reaches the game.
    auto cb = std::make_unique<platform::net::LobbyEventCallbacks>();
    // The inner lambda keeps the bare pointer, not a copy of the text. That works for the string
    // literals passed below, which live as long as the program; a pointer into a temporary string
    // would dangle.
    auto line = [](const char* what) {
        return [what] { Debug::Log(std::string("NuvelNetworkManager: ") + what); };
    };
    cb->LobbyChanged = line("LobbyChanged");
    cb->LobbyDeleted = line("LobbyDeleted");
    cb->KickedFromLobby = line("KickedFromLobby");
    cb->DataAdded = line("DataAdded");
    cb->DataChanged = line("DataChanged");
    cb->DataRemoved = line("DataRemoved");
    cb->PlayerDataAdded = line("PlayerDataAdded");
    cb->PlayerDataChanged = line("PlayerDataChanged");
    cb->PlayerDataRemoved = line("PlayerDataRemoved");
    cb->LobbyEventConnectionStateChanged = [](const std::string& s) {
        Debug::Log("NuvelNetworkManager: LobbyEventConnectionStateChanged " + s);
    };
    cb->PlayerJoined = [](const std::string& id) { Debug::Log("NuvelNetworkManager: PlayerJoined " + id); };
    cb->PlayerLeft = [](const std::string& id) { Debug::Log("NuvelNetworkManager: PlayerLeft " + id); };
    lobbyEventCallbacks_ = std::move(cb);

    auto* nm = platform::net::NetworkManager::Singleton();
    if (!nm) return;
    // These handlers stay in the layer's lists when this object is destroyed, since OnDestroy does
    // not take them out. Each therefore holds a Ref and tests it first, so that a late report does
    // nothing instead of reaching a dead manager.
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

// ---- Host road.

void NuvelNetworkManager::CreateLobbyAsync(std::string lobbyName, bool /*isPrivate*/, Action successAction,
                                           Action failedAction) {
    // Every lobby is public, so quick-join can find it; the flag is kept for callers only.
    Detach(CreateLobbyRoad(std::move(lobbyName), std::move(successAction), std::move(failedAction)));
}

// The relay comes before the lobby because the lobby has to carry the join code from the moment it
// is created. Relay errors arrive here as an empty code, lobby errors are caught by the inner try
// and run failedAction, and other exceptions end in the outer catch, which logs them.
engine::Task<> NuvelNetworkManager::CreateLobbyRoad(std::string lobbyName, Action successAction,
                                                    Action failedAction) {
    Ref<NuvelNetworkManager> self(this);
    try {
        Debug::Log("NuvelNetworkManager: CreateLobbyAsync");
        if (joinedLobby_) {
            Debug::Log("NuvelNetworkManager: Leaving lobby id " + joinedLobby_->id + " with name " +
                       joinedLobby_->name);
            // The leave is started but not awaited, so a slow answer does not hold up the new
            // lobby. The id is passed by value, which is why joinedLobby_ can be reset on the next
            // line while the request is still under way.
            LeaveLobbyAsync(joinedLobby_->id);
            joinedLobby_.reset();
        }
        std::string joinCode = co_await GetJoinCodeFromRelay(nullptr, nullptr);
        // The manager may have been destroyed while the answer was awaited, so members are not
        // touched until the Ref has been tested. The same test follows the other awaits on both
        // roads.
        if (!self) co_return;
        if (joinCode.empty()) {
            Debug::LogError("NuvelNetworkManager: CreateLobbyAsync Could not get relayJoinCode");
            co_return;
        }
        try {
            platform::net::CreateLobbyOptions options;
            // Member visibility is enough for the joining phone, because QuickJoinRoad reads the
            // code after it has joined.
            options.data[KEY_RELAY_JOIN_CODE] = {platform::net::DataObject::Visibility::Member, joinCode};
            // The 2 counts both phones, host included, while the relay allocation asks for 1, the
            // joining phone alone. A change to the number of players has to touch both.
            platform::net::LobbyRecord lobby =
                co_await platform::net::Lobbies().CreateLobbyAsync(lobbyName, 2, std::move(options));
            if (!self) co_return;
            joinedLobby_ = lobby;
            // Recorded before hosting is tried, so that a lobby whose host start fails is still
            // deleted by OnApplicationQuit.
            PushCreated(lobby.id);
            if (StartAsHost()) {
                Debug::Log("NuvelNetworkManager: CreateLobbyAsync Success name " + lobby.name + " code " +
                           lobby.lobbyCode);
                Call(successAction);
                co_return;
            }
            Debug::LogError("NuvelNetworkManager: CreateLobbyAsync Failure");
            Call(failedAction);
        } catch (const LobbyServiceException& e) {
            Debug::LogException(e);
            Debug::LogError("NuvelNetworkManager: CreateLobbyAsync Failure");
            if (self) Call(failedAction);
        }
    } catch (const std::exception& e) {
        Debug::LogError(std::string("NuvelNetworkManager: CreateLobbyAsync ") + e.what());
    }
}

// Allocates the relay, fetches its join code and points the transport at it, so StartAsHost can
// follow directly. A relay error is logged, runs errorAction and yields an empty string; callers
// test for that rather than catch.
engine::Task<std::string> NuvelNetworkManager::GetJoinCodeFromRelay(
    std::function<void(const std::string&)> endAction, Action errorAction) {
    Ref<NuvelNetworkManager> self(this);
    try {
        Debug::Log("NuvelNetworkManager: CreateOnlineJoinCode");
        platform::net::Allocation allocation =
            co_await platform::net::Relays().CreateAllocationAsync(1, std::nullopt);
        std::string joinCode = co_await platform::net::Relays().GetJoinCodeAsync(allocation.allocationId);
        Debug::Log("NuvelNetworkManager: " + joinCode);
        auto* nm = platform::net::NetworkManager::Singleton();
        // Thrown into this function's own catch, so a missing layer ends the same way as a refusal
        // from the relay.
        if (!nm) throw RelayServiceException(0, "relay: no networking layer to point at it");
        nm->transport().SetRelayServerData(platform::net::MakeRelayServerData(allocation, "dtls"));
        if (endAction) endAction(joinCode);
        co_return joinCode;
    } catch (const RelayServiceException& e) {
        Debug::LogException(e);
        Call(errorAction);
        co_return std::string();
    }
}

bool NuvelNetworkManager::StartAsHost() {
    Debug::Log("NuvelNetworkManager: StartAsHost");
    auto* nm = platform::net::NetworkManager::Singleton();
    return nm && nm->StartHost();
}

// ---- Joining road.

void NuvelNetworkManager::QuickJoinLobby(Action successAction, Action failedAction) {
    Detach(QuickJoinRoad(std::move(successAction), std::move(failedAction)));
}

engine::Task<> NuvelNetworkManager::QuickJoinRoad(Action successAction, Action failedAction) {
    Ref<NuvelNetworkManager> self(this);
    try {
        Debug::Log("NuvelNetworkManager: QuickJoinLobby");
        try {
            platform::net::LobbyRecord lobby = co_await platform::net::Lobbies().QuickJoinLobbyAsync();
            if (!self) co_return;
            joinedLobby_ = lobby;
            // The host stored the code under this same key when it created the lobby; the two
            // sides must keep using one key.
            auto code = lobby.data.find(KEY_RELAY_JOIN_CODE);
            if (code == lobby.data.end()) {
                Debug::LogError("NuvelNetworkManager: QuickJoinLobby the lobby " + lobby.id + " has no " +
                                KEY_RELAY_JOIN_CODE);
                co_return;
            }
            // Handed to JoinRelayUsingCode instead of being run here, because the client may start
            // only once the transport holds the relay's data. successAction follows the start at
            // once and does not mean that the host has accepted the connection; that is reported
            // through OnClientConnected.
            Action endAction = [self, successAction] {
                if (!self) return;
                // The task goes in as a parameter, not as a capture. A coroutine's parameters move
                // into its own frame, while captures belong to the lambda object, which is gone at
                // the end of this statement.
                Detach([](engine::Task<bool> t) -> engine::Task<> {
                    co_await t;  // the answer is not looked at: the layer's callbacks say what happened
                }(self->StartAsClient()));
                Debug::Log("NuvelNetworkManager: QuickJoinLobby Success");
                Call(successAction);
            };
            co_await JoinRelayUsingCode(code->second.value, endAction, [] {});
        } catch (const LobbyServiceException& e) {
            Debug::LogException(e);
            Debug::LogError("NuvelNetworkManager: QuickJoinLobby Failure");
            if (self) Call(failedAction);
        }
    } catch (const std::exception& e) {
        Debug::LogError(std::string("NuvelNetworkManager: QuickJoinLobby ") + e.what());
    }
}

// Returns true once the transport points at the relay and endAction has run, and false after a
// relay error, which is logged and runs errorAction. It uses no members, so it needs no Ref of its
// own.
engine::Task<bool> NuvelNetworkManager::JoinRelayUsingCode(std::string joinCode, Action endAction,
                                                           Action errorAction) {
    try {
        Debug::Log("NuvelNetworkManager: JoinOnlineUsingCode");
        Debug::Log("NuvelNetworkManager: Trying to join " + joinCode);
        platform::net::JoinAllocation allocation =
            co_await platform::net::Relays().JoinAllocationAsync(joinCode);
        auto* nm = platform::net::NetworkManager::Singleton();
        if (!nm) throw RelayServiceException(0, "relay: no networking layer to point at it");
        nm->transport().SetRelayServerData(platform::net::MakeRelayServerData(allocation, "dtls"));
        Call(endAction);
        co_return true;
    } catch (const RelayServiceException& e) {
        Debug::LogException(e);
        Call(errorAction);
        co_return false;
    }
}

engine::Task<bool> NuvelNetworkManager::StartAsClient() {
    auto* nm = platform::net::NetworkManager::Singleton();
    co_return nm && nm->StartClient();
}

// ---- Leaving, the heartbeat and the quit.

void NuvelNetworkManager::LeaveLobbyAsync(std::string lobbyId) {
    Detach(LeaveRoad(std::move(lobbyId)));
}

// Works from its own copy of the id and touches no members, so it can finish after joinedLobby_
// has changed. Errors are logged and go no further, as nobody waits for the result.
engine::Task<> NuvelNetworkManager::LeaveRoad(std::string lobbyId) {
    try {
        Debug::Log("NuvelNetworkManager: LeaveLobbyAsync " + lobbyId);
        co_await platform::net::Lobbies().RemovePlayerAsync(lobbyId, SignedInPlayerId());
    } catch (const LobbyServiceException& e) {
        Debug::LogException(e);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("NuvelNetworkManager: LeaveLobbyAsync ") + e.what());
    }
}

bool NuvelNetworkManager::IsLobbyHost() const {
    if (!joinedLobby_) return false;
    std::string me = SignedInPlayerId();
    // Without the empty test, a phone that is not signed in would match a lobby record whose
    // hostId is empty.
    return !me.empty() && joinedLobby_->hostId == me;
}

void NuvelNetworkManager::Update() {
    if (!IsLobbyHost()) return;
    // The timer counts down and a ping restarts it. With a heartBeatMaxTimer of 15 and frames of
    // 0.5 seconds, one frame pings and sets 15, the next 30 frames bring it to 0, and the one
    // after that pings again.
    if (heartBeatTimer <= 0) {
        heartBeatTimer = heartBeatMaxTimer;
        // Not looked at: a lobby that misses pings is closed by the service, which is the point.
        Detach([](engine::Task<> ping) -> engine::Task<> {
            // A failed ping ends here without a retry; the next one goes out when the timer has
            // run down again.
            try {
                co_await ping;
            } catch (...) {
            }
        }(platform::net::Lobbies().SendHeartbeatPingAsync(joinedLobby_->id)));
        return;
    }
    // Unscaled time keeps the pings coming while the game's time scale is slowed or set to zero.
    heartBeatTimer -= Time::unscaledDeltaTime();
}

void NuvelNetworkManager::PushCreated(const std::string& id) {
    std::lock_guard lock(createdMutex_);
    createdLobbyIds_.push_back(id);
}

// Returns a copy made under the lock, so the caller can walk it while lobbies are still being
// added.
std::deque<std::string> NuvelNetworkManager::CreatedLobbyIds() const {
    std::lock_guard lock(createdMutex_);
    return createdLobbyIds_;
}

// Starts a deletion for each lobby this phone created, then waits for the answers up to a time
// limit. With no created lobbies the wait loop is not entered.
void NuvelNetworkManager::OnApplicationQuit() {
    std::vector<engine::Task<>> deletions;
    for (;;) {
        std::string id;
        {
            // The lock covers just the taking of one id and is released before the request starts,
            // so no service call runs while it is held.
            std::lock_guard lock(createdMutex_);
            if (createdLobbyIds_.empty()) break;
            id = std::move(createdLobbyIds_.front());
            createdLobbyIds_.pop_front();
        }
        // Swallowing the error lets a refused deletion finish like a successful one, so it does
        // not keep the quit waiting until the limit. The wrapper is stored because the loop below
        // polls it.
        deletions.push_back([](engine::Task<> del) -> engine::Task<> {
            try {
                co_await del;
            } catch (...) {
            }
        }(platform::net::Lobbies().DeleteLobbyAsync(id)));
    }
    // The answers come back through the main thread's queue: run it for a bounded moment so the
    // requests are out before the process ends, rather than left to the heartbeat's expiry.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQuitWaitMilliseconds);
    auto pending = [&] {
        for (auto& t : deletions)
            if (!t.IsDone()) return true;
        return false;
    };
    // Sleeping alone would not help, since the answers are delivered by RunPending on this very
    // thread. The second test skips the 2 ms sleep when the last answer has just come in.
    while (pending() && std::chrono::steady_clock::now() < until) {
        engine::MainThreadQueue::RunPending();
        if (pending()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// ---- Private operations that nothing calls.

engine::Task<bool> NuvelNetworkManager::ListLobbies() {
    // Asks for lobbies with more than 0 free slots: one with a single place left passes, a full
    // one does not. A lobby service error gives false, the same answer as finding none.
    std::vector<platform::net::QueryFilter> filters(1);
    filters[0].field = "AvailableSlots";
    filters[0].op = "GT";
    filters[0].value = "0";
    try {
        std::vector<platform::net::LobbyRecord> found =
            co_await platform::net::Lobbies().QueryLobbiesAsync(std::move(filters));
        co_return !found.empty();
    } catch (const LobbyServiceException& e) {
        Debug::LogException(e);
        co_return false;
    }
}

// ---- The networking layer's callbacks.

void NuvelNetworkManager::NetworkManager_OnClientConnectedCallback(uint64_t clientId) {
    Debug::Log(Format("NuvelNetworkManager: NetworkManager_OnClientConnectedCallback {0}", clientId));
    // Handlers get this manager as the sender and the id exactly as the layer reported it. The
    // disconnect callback below works the same way.
    if (OnClientConnected.count() > 0) OnClientConnected.Raise(this, clientId);
}

void NuvelNetworkManager::NetworkManager_OnClientDisconnectCallback(uint64_t clientId) {
    Debug::Log(Format("NuvelNetworkManager: NetworkManager_OnClientDisconnectCallback {0}", clientId));
    if (OnClientDisconnected.count() > 0) OnClientDisconnected.Raise(this, clientId);
}

// This handler and the four after it write a log line and change no state, so a stopped session or
// a transport failure leaves joinedLobby_ as it was.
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
