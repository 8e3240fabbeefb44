#pragma once
// The networked-object layer's manager: one per run, a component on a kept object. It starts this
// peer as host (a server that also plays, client id 0) or as a client of a host, and shuts down.
// ENet carries the frames of Messages.h reliably and in order on one channel; the manager services
// ENet once per frame in Update and flushes what the frame queued in LateUpdate, on the main thread
// only, so every callback, call and list change below runs on the main thread.
//
// Callbacks (each a list of handlers, run in order):
//   OnServerStarted, OnClientStarted      as StartHost / StartClient succeed
//   OnClientConnectedCallback(id)         host: every peer that joined, itself (0) first, after the
//                                         joining peer was sent everything live; client: its own id,
//                                         once it has everything
//   OnClientDisconnectCallback(id)        host: a peer left or timed out; client: the host was lost
//   OnClientStopped(bool), OnServerStopped(bool)   at shutdown (the flag: was it the host)
//   OnTransportFailure                    the transport could not reach the host or failed
//
// A peer that sends frames the layer cannot read is refused frame by frame, one log line each, and
// disconnected at its kMaxRefusedFrames-th.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Prefab.h"
#include "platform/net/Messages.h"
#include "platform/net/NetworkBehaviour.h"

struct _ENetHost;
struct _ENetPeer;

namespace platform::net {

class RelayLink;

// What the relay hands a peer to reach the other one through it.
struct RelayServerData {
    std::string endpointHost;
    uint16_t endpointPort = 0;
    Bytes allocationId;
    Bytes connectionData;
    Bytes hostConnectionData;
    Bytes key;                   // the allocation's end-to-end key (32 bytes)
    std::string connectionType;  // "udp" or "dtls" (sealed end to end)
    uint8_t slot = 0;            // this game's slot at the relay: the host 0, joiners from 1
    int maxConnections = 1;      // the joiners an allocation takes (host side)
    Bytes bindKey;               // authenticates this slot's bind (32 bytes)
};

class Transport {
public:
    // The host listens on `listenAddress` (default: the address itself) and port; a client connects
    // to address:port.
    void SetConnectionData(std::string address, uint16_t port, std::string listenAddress = {});
    void SetRelayServerData(const RelayServerData& data);

    const std::string& address() const { return address_; }
    uint16_t port() const { return port_; }
    const std::string& listenAddress() const { return listenAddress_.empty() ? address_ : listenAddress_; }
    const std::optional<RelayServerData>& relay() const { return relay_; }

    // Settings: how long an unanswered peer lasts, and how long a client tries to connect.
    uint32_t timeoutMinimumMs = 5000;
    uint32_t timeoutMaximumMs = 15000;
    uint32_t connectTimeoutMs = 8000;

private:
    std::string address_ = "127.0.0.1";
    uint16_t port_ = 7777;
    std::string listenAddress_;
    std::optional<RelayServerData> relay_;
};

class NetworkManager : public engine::Component {
public:
    static constexpr int kMaxRefusedFrames = 4;
    static constexpr size_t kMaxPeers = 4;
    // How long a shutdown waits for its last frames to be delivered and the peers to answer.
    static constexpr int kLeaveMilliseconds = 1000;

    // The run's manager: the last one woken that is still alive.
    static NetworkManager* Singleton();

    Transport& transport() { return transport_; }

    // Each answers true when started; false (with a log line) when already running or the transport
    // could not open. A client is connected only once OnClientConnectedCallback ran for it.
    bool StartHost();
    bool StartClient();
    // Leaves the networked game: what was queued is delivered and the peers told (waiting at most
    // kLeaveMilliseconds), spawned objects destroyed, callbacks raised.
    void Shutdown();

    bool IsHost() const { return isServer_ && isClient_; }
    bool IsServer() const { return isServer_; }
    bool IsClient() const { return isClient_; }
    bool IsListening() const { return listening_; }
    bool IsConnectedClient() const { return connected_; }
    uint64_t LocalClientId() const { return localClientId_; }
    // On the host: every connected peer's id, its own 0 first. On a client: its own once connected.
    const std::vector<uint64_t>& ConnectedClientsIds() const { return connectedIds_; }

    std::vector<std::function<void(uint64_t)>> OnClientConnectedCallback;
    std::vector<std::function<void(uint64_t)>> OnClientDisconnectCallback;
    std::vector<std::function<void()>> OnClientStarted;
    std::vector<std::function<void(bool)>> OnClientStopped;
    std::vector<std::function<void()>> OnServerStarted;
    std::vector<std::function<void(bool)>> OnServerStopped;
    std::vector<std::function<void()>> OnTransportFailure;

    // Templates that spawned objects are made from, on every peer, known by the hash of their name.
    void RegisterTemplate(const engine::Prefab& prefab);
    static uint32_t TemplateIdOf(const std::string& templateName);
    // Makes a copy of a registered template at the scene root (not yet spawned); nullptr when the
    // template is unknown or has no NetworkObject on its root.
    NetworkObject* InstantiateTemplate(const std::string& templateName);

    // What went over the wire since the start (ENet's own counts, headers and acknowledgements in).
    uint64_t BytesSent() const;
    uint64_t BytesReceived() const;
    int RefusedFrames() const { return refusedFrames_; }
    // The port a running host listens on (the one the system chose when the transport asked for 0).
    uint16_t BoundPort() const;

    // The frame loop's work; Update and LateUpdate call them.
    void Service();
    void Flush();

    NetworkManager();
    ~NetworkManager() override;
    void Awake() override;
    void Update() override { Service(); }
    void LateUpdate() override { Flush(); }
    void OnDestroy() override;
    // A game that quits tells its peers at once rather than leave them to time out.
    void OnApplicationQuit() override { Shutdown(); }

    // ---- For the layer's own classes.
    bool SpawnObject(NetworkObject* object, std::string* why);
    void SendCall(NetworkObject* object, int behaviour, uint32_t callId, std::span<const uint8_t> payload,
                  bool toServer);
    void BroadcastFrame(const Bytes& frame);
    NetworkObject* FindObject(uint64_t id);
    // For tests: hands a frame to the decoders as if the peer with this id had sent it.
    void InjectFrame(uint64_t fromClientId, std::span<const uint8_t> frame) {
        HandleFrame(fromClientId, frame);
    }

private:
    struct Peer {
        _ENetPeer* enet = nullptr;
        uint64_t clientId = 0;
        int refused = 0;
        bool welcomed = false;
    };
    bool OpenHost(bool asServer);
    void HandleConnect(_ENetPeer* peer);
    void HandleDisconnect(_ENetPeer* peer);
    void HandleFrame(uint64_t fromClientId, std::span<const uint8_t> frame);
    bool HandleFrameOrRefuse(uint64_t fromClientId, std::span<const uint8_t> frame, std::string& why);
    void Refuse(uint64_t fromClientId, const std::string& why);
    void SendTo(_ENetPeer* peer, const Bytes& frame);
    void SendSnapshot(_ENetPeer* peer);
    void DestroySpawned();
    void Close(bool notify);
    Peer* PeerById(uint64_t clientId);
    template <class... A, class F>
    static void RaiseAll(const std::vector<F>& handlers, A... args) {
        auto copy = handlers;
        for (auto& h : copy)
            if (h) h(args...);
    }

    Transport transport_;
    std::unique_ptr<RelayLink> relayLink_;  // set while a relayed game runs
    _ENetHost* host_ = nullptr;
    _ENetPeer* server_ = nullptr;  // a client's peer for the host
    std::vector<Peer> peers_;
    bool isServer_ = false, isClient_ = false, listening_ = false, connected_ = false;
    uint64_t localClientId_ = 0;
    uint64_t nextClientId_ = 1;
    uint64_t nextObjectId_ = 1u << 20;  // clear of every scene object id
    std::vector<uint64_t> connectedIds_;
    std::map<uint32_t, engine::Prefab> templates_;
    std::vector<NetworkObject*> spawned_;
    int refusedFrames_ = 0;
    int refusedFromHost_ = 0;
    double connectStartedMs_ = 0;
    uint64_t sentBefore_ = 0, receivedBefore_ = 0;
};

}  // namespace platform::net
