#pragma once
// The relay service's client: allocations, join codes and the transport's relay data built from
// them. The HTTP client speaks to tallowen-services' relay routes as the signed-in player; tests put
// a stand-in behind Relays(). Every failure comes as RelayServiceException to whoever awaits.
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/Task.h"
#include "platform/net/NetworkManager.h"

namespace platform::net {

class RelayServiceException : public std::runtime_error {
public:
    RelayServiceException(long status, const std::string& what) : std::runtime_error(what), status_(status) {}
    long status() const { return status_; }

private:
    long status_;
};

struct Allocation {
    std::string allocationId;  // 32 hex digits
    std::string region;
    std::string endpointHost;
    uint16_t endpointPort = 0;
    uint8_t slot = 0;
    int maxConnections = 1;
    Bytes bindKey, key;
};

struct JoinAllocation : Allocation {
    uint8_t hostSlot = 0;
};

class RelayService {
public:
    virtual ~RelayService() = default;
    virtual engine::Task<Allocation> CreateAllocationAsync(int maxConnections,
                                                           std::optional<std::string> region) = 0;
    virtual engine::Task<std::string> GetJoinCodeAsync(std::string allocationId) = 0;
    virtual engine::Task<JoinAllocation> JoinAllocationAsync(std::string joinCode) = 0;
};

RelayService& Relays();
void SetRelays(RelayService* service);

// What the transport needs to reach the other game through the relay; connectionType "udp" or
// "dtls" (sealed end to end with the allocation's key).
// An allocation (or a join allocation's part of one) as the relay service answers it; nothing when
// the text is not one.
std::optional<Allocation> ParseAllocation(const std::string& json);
RelayServerData MakeRelayServerData(const Allocation& allocation, const std::string& connectionType);
RelayServerData MakeRelayServerData(const JoinAllocation& allocation, const std::string& connectionType);

}  // namespace platform::net
