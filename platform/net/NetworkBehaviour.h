#pragma once
// Networked objects and behaviours.
//
// A NetworkObject is a component that makes its game object known on every peer of a networked game
// under one id: either an object placed in the scene on every peer (a non-zero sceneObjectId the
// scene gives it), or one the host spawns from a registered template (the manager hands out ids;
// peers make their copy from the same template). Spawned objects are owned by the host and are not
// tied to the scene: they live until the networked game shuts down.
//
// A NetworkBehaviour is a component on such an object with a type name, registered variables and a
// table of remote calls by 32-bit id. Call rules, the same on every peer:
//   - while the manager is not listening, sending any call does nothing at all;
//   - a server call made on the host runs there at once, with the host's id as sender; made on a
//     client it goes to the host, which runs it with the id the transport authenticated;
//   - a client call made on the host runs there at once and goes to every connected peer; made on a
//     peer that is not the host it does nothing, not even locally.
// A call arriving at a peer of the wrong kind (a client call at the host, a server call at a
// client), for an unknown object or id, or with a payload its receiver cannot read, is refused with
// one log line and does not run.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "platform/net/NetworkList.h"
#include "platform/net/Wire.h"

namespace platform::net {

class NetworkManager;
class NetworkBehaviour;

class NetworkObject : public engine::Component {
public:
    // Scene setting: non-zero for an object that every peer's scene places itself.
    uint64_t sceneObjectId = 0;

    uint64_t NetworkObjectId() const { return sceneObjectId != 0 ? sceneObjectId : spawnedId_; }
    // Live on the network: a scene object while its manager listens, a spawned one once spawned.
    bool IsSpawned() const;
    bool IsSceneObject() const { return sceneObjectId != 0; }
    bool IsSpawnedObject() const { return spawnedId_ != 0; }
    uint64_t OwnerClientId() const { return 0; }  // the host owns every object
    uint32_t TemplateId() const { return templateId_; }

    // The manager this object belongs to: the one set, else the process's manager.
    NetworkManager* manager() const;
    void SetManager(NetworkManager* m) { manager_ = m; }

    // On the host: makes the object live on every peer. `destroyWithScene` false keeps it across
    // scene loads. False (with a log line) when this peer is not the host or it is already spawned.
    bool Spawn(bool destroyWithScene = false);

    // The behaviours on this object, set up (variables and calls registered) on first use.
    const std::vector<NetworkBehaviour*>& Behaviours();
    NetworkBehaviour* BehaviourAt(size_t index);
    int IndexOf(const NetworkBehaviour* b);

    void OnDestroy() override;
    void Awake() override;

    static const std::vector<NetworkObject*>& Live();

private:
    friend class NetworkManager;
    NetworkManager* manager_ = nullptr;
    uint64_t spawnedId_ = 0;
    uint32_t templateId_ = 0;
    bool behavioursFound_ = false;
    std::vector<NetworkBehaviour*> behaviours_;
};

class NetworkBehaviour : public engine::Component {
public:
    enum class RpcKind : uint8_t { Server, Client };
    // Reads the payload (refusing with Reader::Fail or an unread end) and runs the call's body only
    // when every field was read. Returns whether the payload was accepted.
    using Receiver = std::function<bool(Reader& payload, uint64_t senderClientId)>;
    struct Rpc {
        uint32_t id;
        std::string name;
        RpcKind kind;
        Receiver receiver;
    };

    // The layer knows the class by this name.
    virtual std::string GetTypeName() const = 0;
    // Called once, when the layer sets the object up: register variables, then calls.
    virtual void InitializeVariables() {}
    virtual void InitializeRpcs() {}

    NetworkObject* networkObject() const;
    NetworkManager* networkManager() const;
    bool IsListening() const;
    bool IsHost() const;
    bool IsServer() const;
    bool IsClient() const;
    uint64_t LocalClientId() const;
    bool IsOwner() const { return IsServer(); }

    const std::vector<Rpc>& Rpcs() const { return rpcs_; }
    const std::vector<NetworkVariableBase*>& Variables() const { return variables_; }
    const Rpc* FindRpc(uint32_t id) const;

    // The layer's entry for a call that arrived (or that this peer runs at once).
    bool ReceiveCall(uint32_t id, std::span<const uint8_t> payload, uint64_t sender, RpcKind arrivedAs,
                     std::string& why);

protected:
    void RegisterVariable(const std::string& name, NetworkVariableBase& variable);
    void RegisterRpc(uint32_t id, std::string name, RpcKind kind, Receiver receiver);
    void SendServerRpc(uint32_t id, const Writer& payload);
    void SendClientRpc(uint32_t id, const Writer& payload);

private:
    friend class NetworkObject;
    void SetUp();
    mutable engine::Ref<NetworkObject> object_;
    mutable uint64_t noObjectAt_ = 0;  // the tree version at which this object had no NetworkObject
    bool setUp_ = false;
    std::vector<Rpc> rpcs_;
    std::vector<NetworkVariableBase*> variables_;
};

}  // namespace platform::net
