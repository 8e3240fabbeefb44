/*
 * Runs one game's end of a relayed ENet connection over non-blocking UDP sockets, with no thread
 * of its own. Open checks the relay data, makes the sockets and sends the first bind; after that
 * nothing moves until the owner calls Pump. Each Pump reads the relay socket through FromRelay,
 * then the loopback sockets through ToRelay, and last repeats the bind if it is due. locals_ ties
 * a relay slot to a loopback socket for both directions, and bound_, nextBindMs_ and nonce_ carry
 * the bind's state between calls.
 */
#include "platform/net/RelayLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "server/RelayWire.h"

namespace platform::net {

namespace {
namespace wire = services::relay;
// A 24-byte nonce plus a 16-byte tag: sealing adds 40 bytes to a payload.
constexpr size_t kSeal =
    crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr double kBindRetryMs = 200, kBindKeepMs = 5000;

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int OpenUdp(int family) {
    int fd = socket(family, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    // Pump reads until recv fails, so a blocking socket would stall it on the first empty queue.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    int size = 1 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    return fd;
}

// A loopback socket on a port of the system's choosing.
int OpenLoopback() {
    int fd = OpenUdp(AF_INET);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::vector<uint8_t> LoopbackAddress(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    std::vector<uint8_t> out(sizeof a);
    std::memcpy(out.data(), &a, sizeof a);
    return out;
}
}  // namespace

std::unique_ptr<RelayLink> RelayLink::Open(const RelayServerData& data, bool asHost, uint16_t enetPort,
                                           std::string* why) {
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return std::unique_ptr<RelayLink>();
    };
    if (sodium_init() < 0) return fail("no usable randomness");
    // The sizes must be exact because the copies below take 16, 32 and 32 bytes whatever the
    // vectors hold.
    if (data.allocationId.size() != 16 || data.bindKey.size() != 32 || data.key.size() != 32)
        return fail("the relay data is incomplete");
    if (data.connectionType != "dtls" && data.connectionType != "udp")
        return fail("unknown connection type " + data.connectionType);
    if (asHost && (data.maxConnections < 1 || data.maxConnections > 8)) return fail("bad connection count");
    // The family stays unspecified, so the relay may be IPv4 or IPv6; only the first address found
    // is used, and the socket is opened in its family.
    addrinfo hints{}, *found = nullptr;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    if (getaddrinfo(data.endpointHost.c_str(), std::to_string(data.endpointPort).c_str(), &hints, &found) !=
            0 ||
        !found)
        return fail("cannot resolve the relay " + data.endpointHost);
    std::unique_ptr<RelayLink> link(new RelayLink);
    link->relayAddr_.assign(reinterpret_cast<uint8_t*>(found->ai_addr),
                            reinterpret_cast<uint8_t*>(found->ai_addr) + found->ai_addrlen);
    link->relayFd_ = OpenUdp(found->ai_family);
    freeaddrinfo(found);
    if (link->relayFd_ < 0) return fail("cannot open a socket for the relay");
    link->asHost_ = asHost;
    link->sealed_ = data.connectionType == "dtls";
    link->slot_ = data.slot;
    std::memcpy(link->allocationId_.data(), data.allocationId.data(), 16);
    std::memcpy(link->bindKey_.data(), data.bindKey.data(), 32);
    std::memcpy(link->key_.data(), data.key.data(), 32);
    // Rising across runs too: the relay remembers the last nonce of a slot.
    link->nonce_ = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count());
    int remotes = asHost ? data.maxConnections : 1;
    for (int i = 0; i < remotes; ++i) {
        Local l;
        l.fd = OpenLoopback();
        // Returning here destroys link, whose destructor closes the relay socket and the loopback
        // sockets already stored.
        if (l.fd < 0) return fail("cannot open a loopback socket");
        // A host with maxConnections 3 gets slots 1, 2 and 3. A client's one socket stands for
        // slot 0, and its enetTo stays empty until Pump sees ENet's first datagram.
        l.slot = asHost ? i + 1 : 0;
        if (asHost) l.enetTo = LoopbackAddress(enetPort);
        link->locals_.push_back(std::move(l));
    }
    link->SendBind();
    return link;
}

RelayLink::~RelayLink() {
    if (relayFd_ >= 0) close(relayFd_);
    for (auto& l : locals_)
        if (l.fd >= 0) close(l.fd);
    sodium_memzero(key_.data(), key_.size());
    sodium_memzero(bindKey_.data(), bindKey_.size());
}

uint16_t RelayLink::ClientPort() const {
    if (locals_.empty()) return 0;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(locals_[0].fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

void RelayLink::SendBind() {
    // The nonce starts as the clock in microseconds and grows by one per bind. Binds 200 ms apart
    // add 1 while the clock gains 200000, so a later run starts higher unless the clock was set
    // back.
    auto b = wire::MakeBind(allocationId_.data(), slot_, ++nonce_, bindKey_.data());
    sendto(relayFd_, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(relayAddr_.data()),
           static_cast<socklen_t>(relayAddr_.size()));
    // A lost bind needs no handling, since the next one comes 200 ms later, or 5000 ms once bound.
    nextBindMs_ = NowMs() + (bound_ ? kBindKeepMs : kBindRetryMs);
}

void RelayLink::ToRelay(int toSlot, const uint8_t* p, size_t n) {
    uint8_t out[2048];
    // The seal's 40 bytes are reserved even for plain "udp", so both connection types have the
    // same payload limit: 2008 bytes less the data header.
    if (n + wire::kDataHeader + kSeal > sizeof out) return void(++droppedDatagrams);
    out[0] = wire::kData;
    out[1] = static_cast<uint8_t>(toSlot);
    size_t size = wire::kDataHeader + n;
    if (sealed_) {
        uint8_t ad[17];
        // The sender's own slot goes in, not toSlot, because FromRelay at the other end rebuilds
        // these 17 bytes from the sender slot it reads in the header. A mismatch in slot or
        // allocation id makes decryption fail.
        ad[0] = slot_;
        std::memcpy(ad + 1, allocationId_.data(), 16);
        uint8_t* nonce = out + wire::kDataHeader;
        randombytes_buf(nonce, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
        unsigned long long sealedLen = 0;
        crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES,
                                                   &sealedLen, p, n, ad, sizeof ad, nullptr, nonce,
                                                   key_.data());
        // After the header come nonce, ciphertext and tag: 100 payload bytes become 24 + 100 + 16
        // = 140.
        size = wire::kDataHeader + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + sealedLen;
    } else {
        std::memcpy(out + wire::kDataHeader, p, n);
    }
    sendto(relayFd_, out, size, 0, reinterpret_cast<const sockaddr*>(relayAddr_.data()),
           static_cast<socklen_t>(relayAddr_.size()));
}

void RelayLink::FromRelay(const uint8_t* p, size_t n) {
    if (n == wire::kAckSize && p[0] == wire::kBindAck && p[1] == slot_) {
        bound_ = true;
        nextBindMs_ = NowMs() + kBindKeepMs;
        return;
    }
    if (n <= wire::kDataHeader || p[0] != wire::kData) return void(++droppedDatagrams);
    int from = p[1];
    Local* to = nullptr;
    for (auto& l : locals_)
        if (l.slot == from) to = &l;
    // A client drops relay data until its ENet has spoken, because there is no address to deliver
    // to yet.
    if (!to || to->enetTo.empty()) return void(++droppedDatagrams);
    const uint8_t* body = p + wire::kDataHeader;
    size_t len = n - wire::kDataHeader;
    uint8_t plain[2048];
    if (sealed_) {
        // Without this test the subtraction below could wrap for a body shorter than the nonce. A
        // body of exactly 40 bytes passes and can open to an empty payload.
        if (len < kSeal) return void(++droppedDatagrams);
        uint8_t ad[17];
        ad[0] = static_cast<uint8_t>(from);
        std::memcpy(ad + 1, allocationId_.data(), 16);
        unsigned long long plainLen = 0;
        if (crypto_aead_xchacha20poly1305_ietf_decrypt(
                plain, &plainLen, nullptr, body + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES,
                len - crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, ad, sizeof ad, body, key_.data()) != 0)
            return void(++droppedDatagrams);
        body = plain;
        len = plainLen;
    }
    sendto(to->fd, body, len, 0, reinterpret_cast<const sockaddr*>(to->enetTo.data()),
           static_cast<socklen_t>(to->enetTo.size()));
}

void RelayLink::Pump() {
    uint8_t buf[2048];
    // Bounded per call, so a flood cannot hold the frame.
    for (int i = 0; i < 256; ++i) {
        ssize_t n = recv(relayFd_, buf, sizeof buf, 0);
        if (n < 0) break;
        FromRelay(buf, static_cast<size_t>(n));
    }
    for (auto& l : locals_)
        for (int i = 0; i < 256; ++i) {
            sockaddr_storage from{};
            socklen_t len = sizeof from;
            ssize_t n = recvfrom(l.fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0) break;
            // Only the local ENet may speak through the link: the client's ENet socket is learnt
            // from its first datagram, the host's is the port it listens on.
            auto* in = reinterpret_cast<sockaddr_in*>(&from);
            if (from.ss_family != AF_INET || in->sin_addr.s_addr != htonl(INADDR_LOOPBACK)) continue;
            // The first loopback sender fixes enetTo for the life of a client's link; later
            // datagrams from another port are skipped without counting as dropped.
            if (l.enetTo.empty())
                l.enetTo.assign(reinterpret_cast<uint8_t*>(&from), reinterpret_cast<uint8_t*>(&from) + len);
            else if (std::memcmp(l.enetTo.data(), &from, std::min<size_t>(len, l.enetTo.size())) != 0)
                continue;
            ToRelay(l.slot, buf, static_cast<size_t>(n));
        }
    // Checked last, so an acknowledgement read above has already moved the deadline and no
    // needless bind goes out.
    if (NowMs() >= nextBindMs_) SendBind();
}

}  // namespace platform::net
