/*
 * Runs one ENet host for a networked game and turns its events into object, list and call changes.
 * StartHost and StartClient both go through OpenHost, which creates host_; from then on Service
 * pumps events each frame into HandleConnect, HandleDisconnect and HandleFrame, and Flush pushes
 * out what was queued. A joining peer gets a welcome, a snapshot and a closing mark in that order,
 * and later broadcasts follow on the same ordered channel. Close is the one way down: it resets
 * the flags, destroys spawned objects and makes host_ null, which the other methods test before
 * touching ENet.
 */
#include "platform/net/NetworkManager.h"

#include <enet/enet.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Prefab.h"
#include "platform/net/RelayLink.h"

namespace platform::net {

namespace {
NetworkManager* g_singleton = nullptr;

bool InitEnet() {
    // The static runs its initialiser once per process, so a failed start is remembered too and
    // every later call answers false without trying again.
    static bool ok = [] {
        if (enet_initialize() != 0) return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    return ok;
}

// The id is stored in the pointer field itself, not behind it, so nothing is allocated or freed.
// HandleConnect writes it when it admits a peer on the host.
uint64_t PeerClientId(ENetPeer* peer) {
    return reinterpret_cast<uintptr_t>(peer->data);
}

void Log(const std::string& line) {
    engine::Debug::Log("NetworkManager: " + line);
}
}  // namespace

void Transport::SetConnectionData(std::string address, uint16_t port, std::string listenAddress) {
    address_ = std::move(address);
    port_ = port;
    listenAddress_ = std::move(listenAddress);
    // Whichever of the two setters ran last decides the route, because OpenHost goes through the
    // relay only while relay_ has a value.
    relay_.reset();
}

void Transport::SetRelayServerData(const RelayServerData& data) {
    relay_ = data;
    address_ = data.endpointHost;
    port_ = data.endpointPort;
    listenAddress_.clear();
}

NetworkManager* NetworkManager::Singleton() {
    return g_singleton;
}

void NetworkManager::Awake() {
    g_singleton = this;
}

void NetworkManager::OnDestroy() {
    Close(false);
    // Only the current singleton clears the pointer. If a second manager woke later and took it
    // over, destroying the first must leave the second in place.
    if (g_singleton == this) g_singleton = nullptr;
}

uint32_t NetworkManager::TemplateIdOf(const std::string& templateName) {
    // FNV-1a: both peers derive the same id from the template's name.
    uint32_t h = 2166136261u;
    // The loop takes unsigned char because a signed char of 0x80 or more would be sign-extended
    // and flip the upper bits of h, giving different ids on platforms whose char differs in sign.
    // The multiplication wraps modulo 2^32 by design.
    for (unsigned char c : templateName) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

void NetworkManager::RegisterTemplate(const engine::Prefab& prefab) {
    // Templates are keyed by hash alone, so registering a name again replaces the earlier prefab,
    // and so would another name with the same hash.
    templates_[TemplateIdOf(prefab.name())] = prefab;
}

NetworkObject* NetworkManager::InstantiateTemplate(const std::string& templateName) {
    uint32_t id = TemplateIdOf(templateName);
    auto it = templates_.find(id);
    if (it == templates_.end()) return nullptr;
    engine::GameObject* go = engine::Instantiate(it->second, nullptr);
    if (!go) return nullptr;
    auto* obj = go->GetComponent<NetworkObject>();
    if (!obj) {
        engine::Object::Destroy(go);
        return nullptr;
    }
    // templateId_ marks the copy as made from a template. SpawnObject demands it, and
    // DestroySpawned uses it to recognise copies that never received a spawned id.
    obj->templateId_ = id;
    obj->SetManager(this);
    return obj;
}

// Leaves host_ set on success and null on failure, and raises no callbacks, so the callers can
// simply return false. The running flags are left to StartHost and StartClient.
bool NetworkManager::OpenHost(bool asServer) {
    if (listening_) {
        Log("already running");
        return false;
    }
    if (!InitEnet()) {
        Log("the transport could not start");
        return false;
    }
    ENetAddress address{};
    const bool relayed = transport_.relay().has_value();
    if (asServer && relayed) {
        // Through the relay: ENet listens on loopback only, and the link carries its datagrams.
        enet_address_set_host(&address, "127.0.0.1");
        // Port 0 lets the system pick a free port. BoundPort reads the choice back below, so the
        // relay link can be opened only after the ENet host exists.
        address.port = 0;
        host_ = enet_host_create(&address, kMaxPeers, 1, 0, 0);
    } else if (asServer) {
        if (enet_address_set_host(&address, transport_.listenAddress().c_str()) != 0) {
            Log("cannot listen on " + transport_.listenAddress());
            return false;
        }
        address.port = transport_.port();
        host_ = enet_host_create(&address, kMaxPeers, 1, 0, 0);
    } else {
        // A client binds no address and has room for one peer, the host it will connect to.
        host_ = enet_host_create(nullptr, 1, 1, 0, 0);
    }
    if (!host_) {
        Log(asServer ? fmt::format("cannot listen on {}:{}", transport_.listenAddress(), transport_.port())
                     : std::string("cannot open a client socket"));
        return false;
    }
    if (relayed) {
        std::string why;
        relayLink_ = RelayLink::Open(*transport_.relay(), asServer, asServer ? BoundPort() : 0, &why);
        if (!relayLink_) {
            Log("cannot reach the relay: " + why);
            enet_host_destroy(host_);
            host_ = nullptr;
            return false;
        }
    }
    // Lowered to what the game sends: a bigger packet is refused by ENet before any decoder.
    host_->maximumPacketSize = kMaxFrameBytes;
    // Caps what ENet may buffer for a peer in packets not yet delivered, here 65536 bytes.
    host_->maximumWaitingData = 64 * 1024;
    // The counters restart here rather than in Close, so the totals of a finished game stay
    // readable until the next one opens.
    sentBefore_ = 0;
    receivedBefore_ = 0;
    refusedFrames_ = 0;
    refusedFromHost_ = 0;
    return true;
}

bool NetworkManager::StartHost() {
    if (!OpenHost(true)) return false;
    // All state is in place before the first handler runs, so a handler may already spawn or send.
    // The host has no ENet peer for itself: it appears in connectedIds_ as 0 but not in peers_,
    // and joiners are numbered from 1.
    isServer_ = isClient_ = listening_ = connected_ = true;
    localClientId_ = 0;
    nextClientId_ = 1;
    connectedIds_ = {0};
    RaiseAll(OnServerStarted);
    RaiseAll(OnClientStarted);
    RaiseAll(OnClientConnectedCallback, uint64_t{0});
    return true;
}

bool NetworkManager::StartClient() {
    if (!OpenHost(false)) return false;
    ENetAddress address{};
    if (relayLink_) {
        // With a relay, ENet talks to the link's local port on loopback, and the link passes the
        // datagrams on.
        enet_address_set_host(&address, "127.0.0.1");
        address.port = relayLink_->ClientPort();
    } else if (enet_address_set_host(&address, transport_.address().c_str()) != 0) {
        Log("cannot resolve " + transport_.address());
        Close(false);
        return false;
    } else {
        address.port = transport_.port();
    }
    // This only begins the handshake. connected_ stays false until the host's connected frame
    // arrives, which is after the whole snapshot.
    server_ = enet_host_connect(host_, &address, 1, 0);
    if (!server_) {
        Log("cannot connect to " + transport_.address());
        Close(false);
        return false;
    }
    // While joining, the upper limit is connectTimeoutMs, so an unreachable host is given up after
    // about 8 s by default. The connected frame later switches to the longer timeoutMaximumMs. The
    // 0 keeps ENet's default retry limit.
    enet_peer_timeout(server_, 0, transport_.timeoutMinimumMs, transport_.connectTimeoutMs);
    isServer_ = false;
    isClient_ = listening_ = true;
    connected_ = false;
    localClientId_ = 0;
    connectedIds_.clear();
    RaiseAll(OnClientStarted);
    return true;
}

NetworkManager::NetworkManager() = default;
NetworkManager::~NetworkManager() = default;

void NetworkManager::Shutdown() {
    Close(true);
}

// With notify, waits for the peers to acknowledge and raises the stopped callbacks; without it,
// drops everything at once and silently, as for a failed start or a destroyed component. Does
// nothing when no host is open, so calling it twice is harmless.
void NetworkManager::Close(bool notify) {
    if (!host_) return;
    if (notify) {
        // A chosen leave: what is queued still goes out (ENet holds reliable frames back while
        // earlier ones wait for acknowledgement), then the peers are told, for at most a moment.
        size_t open = peers_.size() + (server_ ? 1 : 0);
        for (Peer& p : peers_) enet_peer_disconnect_later(p.enet, 0);
        if (server_) enet_peer_disconnect_later(server_, 0);
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLeaveMilliseconds);
        ENetEvent e;
        while (open > 0 && std::chrono::steady_clock::now() < until) {
            if (relayLink_) relayLink_->Pump();
            // The wait is shorter with a relay, since datagrams move through the link only when
            // Pump runs between the waits.
            int got = enet_host_service(host_, &e, relayLink_ ? 1 : 5);
            if (relayLink_) relayLink_->Pump();
            if (got < 0) break;
            if (got == 0) continue;
            // Frames that arrive while leaving are dropped unread, but each packet still has to be
            // released here. Disconnects seen in this loop do not reach HandleDisconnect, so no
            // per-peer callback is raised for them.
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
            if (e.type == ENET_EVENT_TYPE_DISCONNECT) --open;
        }
    }
    // Peers that already answered are disconnected, and ENet ignores the call for them. The others
    // get one last unreliable notice, which the flush and the Pump below push out before the
    // socket goes.
    for (Peer& p : peers_) enet_peer_disconnect_now(p.enet, 0);
    if (server_) enet_peer_disconnect_now(server_, 0);
    enet_host_flush(host_);
    if (relayLink_) relayLink_->Pump();
    relayLink_.reset();
    // ENet's totals vanish with the host, so they are added up before it is destroyed.
    sentBefore_ += host_->totalSentData;
    receivedBefore_ += host_->totalReceivedData;
    enet_host_destroy(host_);
    host_ = nullptr;
    server_ = nullptr;
    peers_.clear();
    // Remembered because the flags are cleared before the callbacks run. Handlers therefore see a
    // stopped manager, and one that calls Shutdown returns at the host_ test above.
    bool wasServer = isServer_;
    isServer_ = isClient_ = listening_ = connected_ = false;
    connectedIds_.clear();
    DestroySpawned();
    if (!notify) return;
    RaiseAll(OnClientStopped, wasServer);
    if (wasServer) RaiseAll(OnServerStopped, wasServer);
}

void NetworkManager::DestroySpawned() {
    // Walks a copy, so the loop does not depend on the live list staying unchanged while objects
    // are destroyed.
    auto live = NetworkObject::Live();
    for (NetworkObject* o : live) {
        if (o->manager() != this || o->sceneObjectId != 0) continue;
        // A copy from InstantiateTemplate has a templateId_ even if it was never spawned, so it is
        // destroyed too. Only objects with neither id are left alone.
        if (o->spawnedId_ == 0 && o->templateId_ == 0) continue;  // never announced: its maker keeps it
        engine::Object::Destroy(o->gameObject());
    }
}

uint64_t NetworkManager::BytesSent() const {
    return sentBefore_ + (host_ ? host_->totalSentData : 0);
}

uint64_t NetworkManager::BytesReceived() const {
    return receivedBefore_ + (host_ ? host_->totalReceivedData : 0);
}

uint16_t NetworkManager::BoundPort() const {
    ENetAddress a{};
    if (!host_ || enet_socket_get_address(host_->socket, &a) != 0) return 0;
    return a.port;
}

NetworkManager::Peer* NetworkManager::PeerById(uint64_t clientId) {
    for (Peer& p : peers_)
        if (p.clientId == clientId) return &p;
    return nullptr;
}

// An unspawned object reports id 0, so 0 is excluded; otherwise a lookup of 0 would return the
// first such object. The manager test keeps apart managers that share one process.
NetworkObject* NetworkManager::FindObject(uint64_t id) {
    for (NetworkObject* o : NetworkObject::Live())
        if (o->manager() == this && o->NetworkObjectId() == id && id != 0) return o;
    return nullptr;
}

// Queues the frame as a reliable packet on channel 0; it leaves with the next service or flush. A
// null peer is skipped silently, an oversized frame with a log line.
void NetworkManager::SendTo(ENetPeer* peer, const Bytes& frame) {
    if (!peer || frame.size() > kMaxFrameBytes) {
        if (peer) Log(fmt::format("frame of {} bytes not sent: oversized", frame.size()));
        return;
    }
    ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer, 0, packet) != 0) {
        // ENet takes ownership of the packet only when the send succeeds, so a refused one must be
        // freed here.
        enet_packet_destroy(packet);
        Log("frame not sent: the peer is not connected");
    }
}

// Reaches remote peers only. The host is not in peers_, so whatever it broadcasts it must also
// apply to itself elsewhere.
void NetworkManager::BroadcastFrame(const Bytes& frame) {
    for (Peer& p : peers_)
        if (p.welcomed) SendTo(p.enet, frame);
}

void NetworkManager::SendCall(NetworkObject* object, int behaviour, uint32_t callId,
                              std::span<const uint8_t> payload, bool toServer) {
    // The index is checked before the cast to uint8_t, which would turn -1 into 255 and address
    // some other behaviour.
    if (!object || behaviour < 0 || !object->IsSpawned()) {
        Log("call not sent: its object is not live on the network");
        return;
    }
    Bytes frame = EncodeCall(object->NetworkObjectId(), static_cast<uint8_t>(behaviour), callId, payload);
    if (toServer)
        SendTo(server_, frame);
    else
        BroadcastFrame(frame);
}

// Nothing is changed until every check has passed, so a refused object stays as it was and why,
// when given, says which check failed.
bool NetworkManager::SpawnObject(NetworkObject* object, std::string* why) {
    auto fail = [&](const char* w) {
        if (why) *why = w;
        return false;
    };
    if (!object) return fail("no object");
    if (!listening_ || !isServer_) return fail("only a running host spawns");
    if (object->sceneObjectId != 0 || object->spawnedId_ != 0) return fail("already live");
    if (object->templateId_ == 0 || !templates_.count(object->templateId_))
        return fail("not made from a registered template");
    object->SetManager(this);
    // The id must be set before the frames are built, since both the spawn frame and the list
    // frames carry it.
    object->spawnedId_ = nextObjectId_++;
    engine::GameObject* go = object->gameObject();
    Bytes frame = EncodeSpawn({object->spawnedId_, object->templateId_, go->name()});
    BroadcastFrame(frame);
    // Its variables as they are now, so a peer's copy starts equal.
    const auto& behaviours = object->Behaviours();
    // A list frame names its variable by position: object id, behaviour index, variable index.
    // Peers resolve the same positions on their own copy, so behaviours and variables must be in
    // the same order on every peer.
    for (size_t b = 0; b < behaviours.size(); ++b) {
        const auto& vars = behaviours[b]->Variables();
        for (size_t v = 0; v < vars.size(); ++v) {
            Writer w;
            BeginList(w, FrameType::ListFull, object->spawnedId_, static_cast<uint8_t>(b),
                      static_cast<uint8_t>(v), vars[v]->WireCount());
            vars[v]->WriteAll(w);
            BroadcastFrame(w.bytes());
        }
    }
    return true;
}

// Brings one joining peer level with the host. Everything runs on the main thread without
// servicing ENet in between, so no change can slip in between the snapshot and the broadcasts that
// follow it.
void NetworkManager::SendSnapshot(ENetPeer* peer) {
    std::vector<NetworkObject*> live;
    for (NetworkObject* o : NetworkObject::Live())
        if (o->manager() == this && (o->sceneObjectId != 0 || o->spawnedId_ != 0)) live.push_back(o);
    // Spawns first, in the order they were spawned, then every variable of every live object.
    std::sort(live.begin(), live.end(),
              [](NetworkObject* a, NetworkObject* b) { return a->NetworkObjectId() < b->NetworkObjectId(); });
    // Spawned ids only count upwards, so sorting by id gives spawn order. All spawns go out before
    // any list because the receiver refuses a list whose object it cannot find.
    for (NetworkObject* o : live)
        if (o->spawnedId_ != 0)
            SendTo(peer, EncodeSpawn({o->spawnedId_, o->templateId_, o->gameObject()->name()}));
    for (NetworkObject* o : live) {
        const auto& behaviours = o->Behaviours();
        for (size_t b = 0; b < behaviours.size(); ++b) {
            const auto& vars = behaviours[b]->Variables();
            for (size_t v = 0; v < vars.size(); ++v) {
                Writer w;
                BeginList(w, FrameType::ListFull, o->NetworkObjectId(), static_cast<uint8_t>(b),
                          static_cast<uint8_t>(v), vars[v]->WireCount());
                vars[v]->WriteAll(w);
                SendTo(peer, w.bytes());
            }
        }
    }
    // Sent last, on the ordered channel: when the client reads it, everything above has already
    // been handled, and only then does it count as connected.
    SendTo(peer, EncodeConnected());
}

void NetworkManager::HandleConnect(ENetPeer* peer) {
    if (!isServer_) return;  // a client's own connect: it waits for the host's welcome
    // The host itself takes one of the kMaxPeers places. With a limit of 4, three joiners are
    // admitted and the next sees 3 + 1 >= 4 and is turned away. ENet has a fourth slot, so that
    // peer can connect just long enough to be told.
    if (peers_.size() + 1 >= kMaxPeers) {
        enet_peer_disconnect_now(peer, 0);
        return;
    }
    enet_peer_timeout(peer, 0, transport_.timeoutMinimumMs, transport_.timeoutMaximumMs);
    // Ids are not reused within a game: a peer that drops and rejoins gets a new one.
    uint64_t id = nextClientId_++;
    peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
    // The peer is listed before the callback below, so an object spawned by a handler is broadcast
    // to it as well, after its snapshot.
    peers_.push_back({peer, id, 0, true});
    SendTo(peer, EncodeWelcome({kProtocolVersion, id}));
    SendSnapshot(peer);
    connectedIds_.push_back(id);
    RaiseAll(OnClientConnectedCallback, id);
}

void NetworkManager::HandleDisconnect(ENetPeer* peer) {
    if (isServer_) {
        uint64_t id = PeerClientId(peer);
        auto it = std::find_if(peers_.begin(), peers_.end(), [&](const Peer& p) { return p.enet == peer; });
        // A peer turned away for lack of room was never listed, so its disconnect must not be
        // reported. The search goes by ENet peer, not by id, for the same reason.
        if (it == peers_.end()) return;
        peers_.erase(it);
        std::erase(connectedIds_, id);
        RaiseAll(OnClientDisconnectCallback, id);
        return;
    }
    // A client lost its host, or never reached it.
    bool wasConnected = connected_;
    // With server_ null, Close has no goodbye to wait for and returns without the leave delay.
    server_ = nullptr;
    if (wasConnected) {
        RaiseAll(OnClientDisconnectCallback, localClientId_);
    } else {
        Log("could not reach the host");
        RaiseAll(OnTransportFailure);
    }
    // If a handler above already called Shutdown, host_ is null and this does nothing, so the
    // stopped callbacks are not raised twice.
    Close(true);
}

void NetworkManager::Refuse(uint64_t fromClientId, const std::string& why) {
    ++refusedFrames_;
    Log(fmt::format("refused a frame from client {}: {}", fromClientId, why));
    if (isServer_) {
        Peer* p = PeerById(fromClientId);
        // The count covers the whole connection and good frames do not reset it, so with a limit
        // of 4 the fourth bad frame ends it however far apart they came. An id with no listed peer
        // is only logged.
        if (p && ++p->refused >= kMaxRefusedFrames) {
            Log(fmt::format("disconnecting client {}: it keeps sending what cannot be read", fromClientId));
            // This only asks for the disconnect. The peer leaves peers_ and the callback runs once
            // ENet reports the event through Service.
            enet_peer_disconnect(p->enet, 0);
        }
    } else if (server_) {
        if (++refusedFromHost_ >= kMaxRefusedFrames) {
            refusedFromHost_ = 0;
            Log("leaving the host: it keeps sending what cannot be read");
            enet_peer_disconnect(server_, 0);
        }
    }
}

void NetworkManager::HandleFrame(uint64_t fromClientId, std::span<const uint8_t> frame) {
    std::string why;
    if (!HandleFrameOrRefuse(fromClientId, frame, why)) Refuse(fromClientId, why);
}

bool NetworkManager::HandleFrameOrRefuse(uint64_t from, std::span<const uint8_t> bytes, std::string& why) {
    DecodeResult d = DecodeFrame(bytes);
    if (!d.ok) {
        why = d.error;
        return false;
    }
    // Answers true when the frame may be handled, that is on a client. A host that receives one of
    // these frames refuses it, so a joiner cannot change the host's objects or state with them.
    auto hostOnly = [&](const char* what) {
        if (!isServer_) return true;
        why = std::string(what) + " comes only from the host";
        return false;
    };
    if (auto* f = std::get_if<WelcomeFrame>(&d.frame)) {
        if (!hostOnly("welcome")) return false;
        localClientId_ = f->clientId;
        return true;
    }
    if (std::holds_alternative<ConnectedFrame>(d.frame)) {
        if (!hostOnly("connected")) return false;
        // A second connected frame would raise OnClientConnectedCallback again for a client that
        // is already in the game.
        if (connected_) {
            why = "connected twice";
            return false;
        }
        connected_ = true;
        connectedIds_ = {localClientId_};
        if (server_) enet_peer_timeout(server_, 0, transport_.timeoutMinimumMs, transport_.timeoutMaximumMs);
        RaiseAll(OnClientConnectedCallback, localClientId_);
        return true;
    }
    if (auto* f = std::get_if<SpawnFrame>(&d.frame)) {
        if (!hostOnly("spawn")) return false;
        // Covers scene objects and earlier spawns alike, so that an id never stands for two
        // objects.
        if (FindObject(f->objectId)) {
            why = fmt::format("object {} exists already", f->objectId);
            return false;
        }
        auto it = templates_.find(f->templateId);
        if (it == templates_.end()) {
            why = fmt::format("unknown template {}", f->templateId);
            return false;
        }
        NetworkObject* obj = InstantiateTemplate(it->second.name());
        if (!obj) {
            why = "template makes no networked object";
            return false;
        }
        // The host's id is written directly. SpawnObject would refuse on a client, and it would
        // hand out an id of its own.
        obj->spawnedId_ = f->objectId;
        obj->gameObject()->SetName(f->name);
        return true;
    }
    if (auto* f = std::get_if<ListFrame>(&d.frame)) {
        if (!hostOnly("a list change")) return false;
        NetworkObject* obj = FindObject(f->objectId);
        NetworkBehaviour* b = obj ? obj->BehaviourAt(f->behaviour) : nullptr;
        if (!b || f->variable >= b->Variables().size()) {
            why = fmt::format("list {}/{}/{} is unknown", f->objectId, f->behaviour, f->variable);
            return false;
        }
        NetworkVariableBase* v = b->Variables()[f->variable];
        // The variable itself checks capacity, position and contents. On a refusal it fills why,
        // and its name is put in front for the log.
        bool ok = f->type == FrameType::ListFull  ? v->ApplyFull(f->indexOrCount, f->elements, why)
                  : f->type == FrameType::ListAdd ? v->ApplyAdd(f->elements, why)
                                                  : v->ApplySet(f->indexOrCount, f->elements, why);
        if (!ok) why = v->name() + ": " + why;
        return ok;
    }
    auto& f = std::get<CallFrame>(d.frame);
    NetworkObject* obj = FindObject(f.objectId);
    NetworkBehaviour* b = obj ? obj->BehaviourAt(f.behaviour) : nullptr;
    if (!b) {
        why = fmt::format("call {} for unknown object {}/{}", f.callId, f.objectId, f.behaviour);
        return false;
    }
    // A call that reaches the host is a server call; one from the host is a client call.
    auto kind = isServer_ ? NetworkBehaviour::RpcKind::Server : NetworkBehaviour::RpcKind::Client;
    // On the host the sender is the id tied to the connection, never something read from the
    // frame, so a client cannot call under another's id. On a client the sender is always the
    // host, 0.
    uint64_t sender = isServer_ ? from : 0;
    return b->ReceiveCall(f.callId, f.payload, sender, kind, why);
}

void NetworkManager::Service() {
    if (!host_) return;
    // Pumped before ENet is serviced, so datagrams waiting at the link are seen in this frame
    // rather than the next.
    if (relayLink_) relayLink_->Pump();
    ENetEvent event;
    // A timeout of 0 never blocks the frame. The rest of the loop uses enet_host_check_events,
    // which hands out events already queued without going back to the socket.
    int got = enet_host_service(host_, &event, 0);
    while (got > 0 && host_) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                HandleConnect(event.peer);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                HandleDisconnect(event.peer);
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                uint64_t from = isServer_ ? PeerClientId(event.peer) : 0;
                // The bytes are copied so the packet can be released before any handler runs,
                // since a handler may shut the game down and take the ENet host with it.
                Bytes copy(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
                HandleFrame(from, copy);
                break;
            }
            default:
                break;
        }
        // A callback, or a client losing its host, may have run Close inside the switch, and
        // asking a destroyed host for events would use freed memory.
        if (!host_) break;
        got = enet_host_check_events(host_, &event);
    }
    if (got < 0 && host_) {
        Log("the transport failed");
        RaiseAll(OnTransportFailure);
    }
}

void NetworkManager::Flush() {
    if (host_) enet_host_flush(host_);
    // Comes after the flush, so the link picks up the datagrams ENet has just written and they
    // leave in the same frame.
    if (relayLink_) relayLink_->Pump();
}

}  // namespace platform::net
