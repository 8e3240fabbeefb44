/*
 * Keeps a registry of living network objects, finds the behaviours on each, and carries calls and
 * variable changes from them to the NetworkManager. A behaviour is addressed by its position on
 * its object and a variable by its registration order, so both ends must build them alike. Set-up
 * is lazy: the first request for an object's behaviours, or the first call received, registers
 * variables and calls. Calls the host runs on itself pass through ReceiveCall, with the same
 * checks as any other call handled there.
 */
#include "platform/net/NetworkBehaviour.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "platform/net/NetworkManager.h"

namespace platform::net {

namespace {
// Holds plain pointers it does not own: Awake adds one and OnDestroy must take it out, or the list
// would keep a dangling entry.
std::vector<NetworkObject*>& LiveObjects() {
    static std::vector<NetworkObject*> live;
    return live;
}
}  // namespace

// ---- NetworkObject

const std::vector<NetworkObject*>& NetworkObject::Live() {
    // This is the registry itself, not a copy, so an object that awakes or is destroyed during a
    // loop over it invalidates the iterators.
    return LiveObjects();
}

void NetworkObject::Awake() {
    LiveObjects().push_back(this);
}

void NetworkObject::OnDestroy() {
    std::erase(LiveObjects(), this);
}

NetworkManager* NetworkObject::manager() const {
    return manager_ ? manager_ : NetworkManager::Singleton();
}

// An object with a scene id counts as spawned as soon as the manager listens; others need the id
// given by a spawn. Offline, nothing is spawned.
bool NetworkObject::IsSpawned() const {
    NetworkManager* m = manager();
    if (!m || !m->IsListening()) return false;
    return sceneObjectId != 0 || spawnedId_ != 0;
}

bool NetworkObject::Spawn(bool /*destroyWithScene*/) {
    NetworkManager* m = manager();
    std::string why = "no network manager";
    if (m && m->SpawnObject(this, &why)) return true;
    engine::Debug::LogWarning("NetworkObject: cannot spawn " + gameObject()->name() + ": " + why);
    return false;
}

// The components are searched once; a behaviour added after that first call is not listed, and
// IndexOf gives -1 for it.
const std::vector<NetworkBehaviour*>& NetworkObject::Behaviours() {
    if (!behavioursFound_) {
        behavioursFound_ = true;
        for (const auto& c : gameObject()->components())
            if (auto* b = dynamic_cast<NetworkBehaviour*>(c.get())) behaviours_.push_back(b);
        // A second pass, so that a set-up asking for a behaviour's index already sees the complete
        // list. The flag set above keeps such a nested call from searching again.
        for (NetworkBehaviour* b : behaviours_) b->SetUp();
    }
    return behaviours_;
}

NetworkBehaviour* NetworkObject::BehaviourAt(size_t index) {
    const auto& all = Behaviours();
    return index < all.size() ? all[index] : nullptr;
}

int NetworkObject::IndexOf(const NetworkBehaviour* b) {
    const auto& all = Behaviours();
    auto it = std::find(all.begin(), all.end(), b);
    return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

// ---- NetworkBehaviour

NetworkObject* NetworkBehaviour::networkObject() const {
    if (!gameObject()) return nullptr;
    // Asked several times a frame (whether the match is online): the object's components are
    // searched again only when the one found is gone, or, when there was none, once a component
    // may have come since.
    if (NetworkObject* o = object_.get()) return o;
    const uint64_t version = engine::World::treeVersion();
    // After a failed search at tree version 7, further calls return here until the version
    // changes, without looking through the components again.
    if (noObjectAt_ == version) return nullptr;
    NetworkObject* o = gameObject()->GetComponent<NetworkObject>();
    object_ = o;
    noObjectAt_ = o ? 0 : version;
    return o;
}

NetworkManager* NetworkBehaviour::networkManager() const {
    NetworkObject* o = networkObject();
    return o ? o->manager() : NetworkManager::Singleton();
}

bool NetworkBehaviour::IsListening() const {
    NetworkManager* m = networkManager();
    return m && m->IsListening();
}
bool NetworkBehaviour::IsHost() const {
    NetworkManager* m = networkManager();
    return m && m->IsListening() && m->IsHost();
}
bool NetworkBehaviour::IsServer() const {
    NetworkManager* m = networkManager();
    return m && m->IsListening() && m->IsServer();
}
bool NetworkBehaviour::IsClient() const {
    NetworkManager* m = networkManager();
    return m && m->IsListening() && m->IsClient();
}
// Unlike the queries above, this does not require the manager to be listening; 0 is also the
// answer when there is no manager.
uint64_t NetworkBehaviour::LocalClientId() const {
    NetworkManager* m = networkManager();
    return m ? m->LocalClientId() : 0;
}

// The flag is set before the two initializers run, so a nested call returns at once and nothing is
// registered twice.
void NetworkBehaviour::SetUp() {
    if (setUp_) return;
    setUp_ = true;
    InitializeVariables();
    InitializeRpcs();
}

// Indexes follow registration order: the third variable gets 2. Only its address is stored, so the
// variable must stay in place while this behaviour uses it.
void NetworkBehaviour::RegisterVariable(const std::string& name, NetworkVariableBase& variable) {
    variable.owner_ = this;
    variable.index_ = static_cast<uint8_t>(variables_.size());
    variable.name_ = name;
    variables_.push_back(&variable);
}

void NetworkBehaviour::RegisterRpc(uint32_t id, std::string name, RpcKind kind, Receiver receiver) {
    rpcs_.push_back({id, std::move(name), kind, std::move(receiver)});
}

// With a duplicate id, the one registered first is found.
const NetworkBehaviour::Rpc* NetworkBehaviour::FindRpc(uint32_t id) const {
    for (const Rpc& r : rpcs_)
        if (r.id == id) return &r;
    return nullptr;
}

bool NetworkBehaviour::ReceiveCall(uint32_t id, std::span<const uint8_t> payload, uint64_t sender,
                                   RpcKind arrivedAs, std::string& why) {
    if (NetworkObject* o = networkObject()) o->Behaviours();  // registers the calls on first use
    // Covers a behaviour without a network object, or one missing from its object's list; for the
    // rest it has already run and does nothing.
    SetUp();
    const Rpc* rpc = FindRpc(id);
    if (!rpc) {
        why = "unknown call id " + std::to_string(id);
        return false;
    }
    // The direction must match the registration, so a client call cannot be run by sending it as a
    // server call.
    if (rpc->kind != arrivedAs) {
        why = rpc->name + " may not be sent that way";
        return false;
    }
    Reader r(payload);
    if (!rpc->receiver(r, sender)) {
        // A receiver may return false although the bytes read well, having rejected their content;
        // the reader then has no error to report.
        why = rpc->name + ": " + (r.ok() ? "payload refused" : r.error());
        return false;
    }
    return true;
}

void NetworkBehaviour::SendServerRpc(uint32_t id, const Writer& payload) {
    NetworkManager* m = networkManager();
    if (!m || !m->IsListening()) return;
    NetworkObject* o = networkObject();
    if (!o) return;
    int index = o->IndexOf(this);
    // The host is its own server: the body runs at once, before this returns, with the host's
    // client id as sender. Other peers send the call instead.
    if (m->IsServer()) {
        std::string why;
        if (!ReceiveCall(id, payload.bytes(), m->LocalClientId(), RpcKind::Server, why))
            engine::Debug::LogWarning("NetworkManager: local call refused: " + why);
        return;
    }
    m->SendCall(o, index, id, payload.bytes(), true);
}

// Does nothing except on a listening server. The host runs the body too, through the same payload
// bytes the peers get.
void NetworkBehaviour::SendClientRpc(uint32_t id, const Writer& payload) {
    NetworkManager* m = networkManager();
    if (!m || !m->IsListening() || !m->IsServer()) return;
    NetworkObject* o = networkObject();
    if (!o) return;
    int index = o->IndexOf(this);
    // Sent first: a body that sends further calls then reaches the peers after this one.
    m->SendCall(o, index, id, payload.bytes(), false);
    std::string why;
    if (!ReceiveCall(id, payload.bytes(), m->LocalClientId(), RpcKind::Client, why))
        engine::Debug::LogWarning("NetworkManager: local call refused: " + why);
}

// ---- NetworkVariableBase

bool NetworkVariableBase::MayWrite() const {
    NetworkManager* m = owner_ ? owner_->networkManager() : nullptr;
    // Writing is free offline, so the same game code works without a session; during one, only the
    // server may write.
    if (!m || !m->IsListening() || m->IsServer()) return true;
    engine::Debug::LogWarning("NetworkManager: only the host writes " + name_);
    return false;
}

void NetworkVariableBase::Broadcast(int frameType, uint32_t indexOrCount,
                                    const std::function<void(Writer&)>& elements) {
    NetworkManager* m = owner_ ? owner_->networkManager() : nullptr;
    NetworkObject* o = owner_ ? owner_->networkObject() : nullptr;
    // Outside a running session, on a client or before the object is spawned, the change is
    // dropped without a warning and the elements callback is not called.
    if (!m || !o || !m->IsListening() || !m->IsServer() || !o->IsSpawned()) return;
    Writer w;
    BeginList(w, static_cast<FrameType>(frameType), o->NetworkObjectId(),
              static_cast<uint8_t>(o->IndexOf(owner_)), index_, indexOrCount);
    // The callback appends straight after the header, so it must write the elements in the form
    // the receiving variable reads.
    elements(w);
    m->BroadcastFrame(w.bytes());
}

}  // namespace platform::net
