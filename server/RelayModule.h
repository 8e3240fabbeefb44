#pragma once
// The relay: two games that cannot reach each other directly talk through this server's UDP port.
// A host asks for an allocation over HTTP (for at most N joining connections), gets its join code
// and hands the code to the other game through the lobby; the other game joins the allocation by
// code. Each holder gets a slot (the host 0, joiners 1..N), the key that authenticates its slot's
// bind, and the allocation's end-to-end key, which the relay hands out but never uses: the games
// encrypt what they send each other with it, so what crosses the relay is opaque to it.
//
// HTTP (session):
//   POST /relay/v1/allocations            {"maxConnections": 1..8, "region"?: text}
//                                          -> 200 {"allocationId", "region", "endpoint": {"host", "port"},
//                                                  "slot": 0, "bindKey", "key", "maxConnections"}
//   GET  /relay/v1/allocations/{id}/joincode   the allocation's creator only -> 200 {"joinCode"}
//   POST /relay/v1/join                    {"joinCode"} -> 200 the same shape with the joiner's slot
//                                          and "hostSlot": 0; 404 unknown code, 409 no free slot
// allocationId is 32 hex digits, bindKey and key 64.
//
// UDP datagrams (every number little-endian):
//   bind      01 | allocation id (16) | slot (1) | nonce (u64) | MAC (16)        42 bytes
//             MAC: BLAKE2b-128 keyed with the slot's bindKey over the 26 bytes before it. The nonce
//             must rise from one bind of a slot to the next, so a replayed bind is refused.
//   bind ack  02 | slot (1) | nonce (u64)                                          10 bytes
//   data      03 | slot (1) | payload (1 to kMaxPayload bytes)
//             Sent to the relay the slot byte names the receiver (a joiner may only name 0); the
//             relay forwards it with the slot byte naming the sender, the same size.
// Anything else, from anyone not bound, a bind that fails its checks, a datagram over the size:
// dropped without an answer, so the relay never answers more bytes than it was sent. A slot stays
// with the first endpoint that bound it. An allocation that forwards nothing for relayIdleTimeout
// is freed with its slots.
#include <array>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/Module.h"

namespace services {

class RelayModule : public Module {
public:
    static constexpr size_t kMaxPayload = 1450;  // an ENet datagram (1400) with its encryption
    static constexpr int kMaxConnections = 8;
    static constexpr uint8_t kBind = 1, kBindAck = 2, kData = 3;
    static constexpr size_t kBindSize = 42;

    std::string_view Name() const override { return "relay"; }
    void Open(ServiceContext& context) override;
    void Stop() override;

    // Counters, for the log and the tests.
    struct Counts {
        uint64_t forwarded = 0, dropped = 0, binds = 0;
    };
    const Counts& counts() const { return counts_; }

private:
    using Id = std::array<uint8_t, 16>;
    using Key = std::array<uint8_t, 32>;
    struct Slot {
        bool handedOut = false;
        bool bound = false;
        boost::asio::ip::udp::endpoint endpoint;
        uint64_t lastNonce = 0;
    };
    struct Allocation {
        Id id{};
        std::string owner, joinCode, region;
        Key master{}, e2e{};
        std::vector<Slot> slots;  // 0 the host, then the joiners
        std::chrono::steady_clock::time_point lastTraffic;
    };

    Response Allocate(Request& r);
    Response JoinCode(Request& r);
    Response Join(Request& r);
    Json Grant(const Allocation& a, int slot, const std::string& host) const;
    Key BindKey(const Allocation& a, int slot) const;
    void Receive();
    void Handle(size_t size);
    void Sweep();
    void Arm();
    void Free(const Id& id, std::string_view why);

    const Logger* log_ = nullptr;
    std::string answerHost_;
    std::chrono::milliseconds idle_{60000};
    size_t maxAllocations_ = 4096;
    std::unique_ptr<boost::asio::ip::udp::socket> socket_;
    std::unique_ptr<boost::asio::steady_timer> timer_;
    std::array<uint8_t, 2048> buffer_{};
    boost::asio::ip::udp::endpoint from_;
    std::map<Id, Allocation> allocations_;
    std::map<std::string, Id, std::less<>> byCode_;
    std::map<boost::asio::ip::udp::endpoint, std::pair<Id, int>> byEndpoint_;
    Counts counts_;
    std::function<void(const uint8_t*, size_t)> tap_;
};

}  // namespace services
