#pragma once
// Carries ENet's datagrams through the relay without touching ENet: ENet talks to loopback sockets
// of this link as if they were the other game, and the link moves each datagram between them and
// the relay's UDP port, wrapping it in the relay's data header. With the connection type "dtls" the
// payload is sealed with the allocation's key (XChaCha20-Poly1305, a random nonce per datagram, the
// sender's slot and the allocation id as associated data), so the relay forwards bytes it cannot
// read or alter; anything that fails to open is dropped.
//
// ENet's intercept hook sees only what comes in, and its compressor may only shrink a datagram, so
// neither can add the relay's header and the seal on the way out; a loopback hop costs a few
// microseconds and leaves ENet exactly as it is.
//
// The host's link makes one loopback socket per joining slot, each sending to the host's ENet port,
// so ENet sees every joiner as its own peer. A client's link has one loopback socket that its ENet
// connects to. The link binds its slot at the relay (a keyed MAC over a rising nonce), repeating the
// bind until the relay acknowledges it and then now and then. Pump moves whatever waits; it never
// blocks.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/NetworkManager.h"

namespace platform::net {

class RelayLink {
public:
    // Opens the sockets; nullptr (with *why) when the relay's address is unusable, the data is
    // incomplete or a socket cannot open. `enetPort` is the host ENet's port (host side only).
    static std::unique_ptr<RelayLink> Open(const RelayServerData& data, bool asHost, uint16_t enetPort,
                                           std::string* why);
    ~RelayLink();

    // The loopback port a client's ENet connects to.
    uint16_t ClientPort() const;
    bool Bound() const { return bound_; }
    void Pump();

    uint64_t droppedDatagrams = 0;

private:
    RelayLink() = default;
    void SendBind();
    void FromRelay(const uint8_t* p, size_t n);
    void ToRelay(int toSlot, const uint8_t* p, size_t n);

    struct Local {
        int fd = -1;
        int slot = 0;                 // the remote slot this socket stands for
        std::vector<uint8_t> enetTo;  // sockaddr of the ENet socket to deliver to
    };
    int relayFd_ = -1;
    std::vector<uint8_t> relayAddr_;
    std::vector<Local> locals_;
    bool asHost_ = false, sealed_ = false, bound_ = false;
    uint8_t slot_ = 0;
    std::array<uint8_t, 16> allocationId_{};
    std::array<uint8_t, 32> bindKey_{}, key_{};
    uint64_t nonce_ = 0;
    double nextBindMs_ = 0;
};

}  // namespace platform::net
