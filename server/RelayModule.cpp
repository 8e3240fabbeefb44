/*
 * Forwards UDP datagrams between the slots of an allocation and serves the HTTP calls that create
 * and join one. HTTP hands out slots and keys; a bind then proves that its sender holds a slot's
 * key and ties the slot to the sender's endpoint; data is matched to a slot by that endpoint
 * alone. Three maps must agree: allocations_ owns the state, byCode_ and byEndpoint_ hold ids into
 * it, and Free clears an allocation from all of them. Receive and Arm each start their next
 * operation from their own handler.
 */
#include "server/RelayModule.h"

#include <fmt/format.h>
#include <sodium.h>

#include <cstring>
#include <stdexcept>

#include "server/LobbyModule.h"
#include "server/Tokens.h"

namespace services {

namespace asio = boost::asio;
using asio::ip::udp;

namespace {
std::string Hex(const uint8_t* data, size_t n) {
    std::string out(n * 2, '0');
    // sodium_bin2hex also writes a terminating zero, which lands on the string's own terminator,
    // hence the size + 1.
    sodium_bin2hex(out.data(), out.size() + 1, data, n);
    return out;
}
// Takes exactly n * 2 hex digits without separators, so an allocation id must be 32 characters. On
// false, out may be partly written and must not be used.
bool FromHex(std::string_view text, uint8_t* out, size_t n) {
    if (text.size() != n * 2) return false;
    size_t got = 0;
    return sodium_hex2bin(out, n, text.data(), text.size(), nullptr, &got, nullptr) == 0 && got == n;
}
uint64_t ReadU64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
}  // namespace

void RelayModule::Open(ServiceContext& context) {
    if (!CryptoReady()) throw std::runtime_error("relay: no usable randomness");
    log_ = &context.log;
    idle_ = context.options.relayIdleTimeout;
    maxAllocations_ = context.options.relayMaxAllocations;
    tap_ = context.options.relayTap;
    boost::system::error_code ec;
    auto address = asio::ip::make_address(context.options.listenAddress, ec);
    if (ec) throw std::runtime_error("relay: bad listen address " + context.options.listenAddress);
    // A server listening on every address tells games the loopback one; a deployment behind a
    // name answers with the address it listens on.
    answerHost_ = address.is_unspecified() ? (address.is_v6() ? "::1" : "127.0.0.1") : address.to_string();
    socket_ = std::make_unique<udp::socket>(context.io);
    socket_->open(address.is_v6() ? udp::v6() : udp::v4(), ec);
    // A failed open skips the bind and keeps its error, so the one check below reports either
    // failure.
    if (!ec) socket_->bind({address, context.options.relayPort}, ec);
    if (ec)
        throw std::runtime_error(fmt::format("relay: cannot listen on UDP {}:{}: {}",
                                             context.options.listenAddress, context.options.relayPort,
                                             ec.message()));
    // The drain loop in Receive relies on this: with nothing waiting, its receive_from must return
    // an error instead of blocking the loop thread.
    socket_->non_blocking(true, ec);
    context.log.Info("relay on UDP {}:{}", context.options.listenAddress, socket_->local_endpoint().port());

    auto& r = context.router;
    r.Post(
        "/relay/v1/allocations", [this](Request& q) { return Allocate(q); }, Access::WithSession);
    r.Get(
        "/relay/v1/allocations/{id}/joincode", [this](Request& q) { return JoinCode(q); },
        Access::WithSession);
    r.Post(
        "/relay/v1/join", [this](Request& q) { return Join(q); }, Access::WithSession);
    timer_ = std::make_unique<asio::steady_timer>(context.io);
    Arm();
    Receive();
}

void RelayModule::Stop() {
    // Cancelling and closing end the pending wait and receive, but their handlers still run later
    // on the loop, so the module must exist until then.
    if (timer_) timer_->cancel();
    boost::system::error_code ec;
    if (socket_) socket_->close(ec);
}

void RelayModule::Arm() {
    // A quarter of the idle limit, at most one second: 60000 ms gives 1000, 200 ms gives 51. The
    // added millisecond keeps the period above zero for limits under 4 ms.
    auto period = std::min<std::chrono::milliseconds>(std::chrono::milliseconds(1000),
                                                      idle_ / 4 + std::chrono::milliseconds(1));
    timer_->expires_after(period);
    timer_->async_wait([this](const boost::system::error_code& ec) {
        if (ec) return;
        Sweep();
        Arm();
    });
}

void RelayModule::Sweep() {
    auto now = std::chrono::steady_clock::now();
    // Ids are collected first because Free erases from the map this loop walks.
    std::vector<Id> idle;
    for (auto& [id, a] : allocations_)
        if (now - a.lastTraffic > idle_) idle.push_back(id);
    for (auto& id : idle) Free(id, "idle");
}

// Clears both index maps while the allocation still exists, since its slots and code hold their
// keys. An endpoint left in byEndpoint_ could not bind a slot of another allocation. An unknown id
// is ignored.
void RelayModule::Free(const Id& id, std::string_view why) {
    auto it = allocations_.find(id);
    if (it == allocations_.end()) return;
    for (auto& s : it->second.slots)
        if (s.bound) byEndpoint_.erase(s.endpoint);
    byCode_.erase(it->second.joinCode);
    log_->Info("relay allocation {} freed: {}", Hex(id.data(), 8), why);
    allocations_.erase(it);
}

// Derives a slot's key by hashing the id and slot number under the allocation's master key. No
// slot key is stored: Grant and Handle compute the same one, so the message layout here must stay
// the same for both.
RelayModule::Key RelayModule::BindKey(const Allocation& a, int slot) const {
    uint8_t msg[17];
    std::memcpy(msg, a.id.data(), 16);
    msg[16] = static_cast<uint8_t>(slot);
    Key k;
    crypto_generichash(k.data(), k.size(), msg, sizeof msg, a.master.data(), a.master.size());
    return k;
}

// The reported maxConnections leaves out the host's slot, so 4 slots give 3. The port is read from
// the socket, which is right even when relayPort is 0 and the system picks one.
Json RelayModule::Grant(const Allocation& a, int slot, const std::string& host) const {
    Key bind = BindKey(a, slot);
    return Json{{"allocationId", Hex(a.id.data(), a.id.size())},
                {"region", a.region},
                {"endpoint", {{"host", host}, {"port", socket_->local_endpoint().port()}}},
                {"slot", slot},
                {"bindKey", Hex(bind.data(), bind.size())},
                {"key", Hex(a.e2e.data(), a.e2e.size())},
                {"maxConnections", static_cast<int>(a.slots.size()) - 1}};
}

Response RelayModule::Allocate(Request& r) {
    Response refusal;
    auto body = JsonBody(r, &refusal);
    if (!body) return refusal;
    if (!body->is_object()) return Response::Error(400, "the body must be an object");
    auto max = body->find("maxConnections");
    // The type is tested before get, which would throw on a text. An unsigned number too large for
    // int64_t turns negative there and is refused as below 1.
    if (max == body->end() || !max->is_number_integer() || max->get<int64_t>() < 1 ||
        max->get<int64_t>() > kMaxConnections)
        return Response::Error(
            400, fmt::format("maxConnections must be an integer from 1 to {}", kMaxConnections));
    std::string region = "local";
    if (auto g = body->find("region"); g != body->end() && !g->is_null()) {
        if (!g->is_string() || g->get_ref<const std::string&>().size() > 32)
            return Response::Error(400, "region must be a text of at most 32 bytes");
        // One relay, one region: any region asked for is served here.
    }
    if (allocations_.size() >= maxAllocations_) return Response::Error(503, "the relay is full");
    Allocation a;
    randombytes_buf(a.id.data(), a.id.size());
    randombytes_buf(a.master.data(), a.master.size());
    randombytes_buf(a.e2e.data(), a.e2e.size());
    a.owner = r.playerId;
    a.region = region;
    // maxConnections 3 makes 4 slots: 0 for the creator, whose key goes out in this answer, and 1
    // to 3 for Join to hand out.
    a.slots.resize(static_cast<size_t>(max->get<int64_t>()) + 1);
    a.slots[0].handedOut = true;
    a.lastTraffic = std::chrono::steady_clock::now();
    // A code already in use is drawn again; storing it twice would send the other allocation's
    // joiners here.
    do a.joinCode = NewShortCode();
    while (byCode_.count(a.joinCode));
    // Must come before the emplace, which moves the join code out of a.
    byCode_[a.joinCode] = a.id;
    auto& stored = allocations_.emplace(a.id, std::move(a)).first->second;
    return Response::MakeJson(200, Grant(stored, 0, answerHost_));
}

Response RelayModule::JoinCode(Request& r) {
    Id id;
    // A malformed id gets the same 404 as an unknown one.
    auto it = FromHex(r.Param("id"), id.data(), id.size()) ? allocations_.find(id) : allocations_.end();
    if (it == allocations_.end()) return Response::Error(404, "no such allocation");
    if (it->second.owner != r.playerId)
        return Response::Error(403, "only the allocation's creator reads its join code");
    return Response::MakeJson(200, Json{{"joinCode", it->second.joinCode}});
}

Response RelayModule::Join(Request& r) {
    Response refusal;
    auto body = JsonBody(r, &refusal);
    if (!body) return refusal;
    if (!body->is_object()) return Response::Error(400, "the body must be an object");
    auto code = body->find("joinCode");
    if (code == body->end() || !code->is_string() || !LooksLikeShortCode(code->get_ref<const std::string&>()))
        return Response::Error(400, "joinCode must be 6 characters of the code alphabet");
    auto c = byCode_.find(code->get_ref<const std::string&>());
    if (c == byCode_.end()) return Response::Error(404, "no allocation has that join code");
    Allocation& a = allocations_.at(c->second);
    // Hands out the lowest free joiner slot. Nothing clears handedOut, so each successful call
    // uses up a slot until the allocation is freed, even when the same player calls twice.
    for (size_t s = 1; s < a.slots.size(); ++s)
        if (!a.slots[s].handedOut) {
            a.slots[s].handedOut = true;
            Json g = Grant(a, static_cast<int>(s), answerHost_);
            g["hostSlot"] = 0;
            return Response::MakeJson(200, g);
        }
    return Response::Error(409, "the allocation has no free connection");
}

// All receives share buffer_ and from_, so the next asynchronous one starts only after the
// datagrams at hand are handled. An error that does not come from closing the socket is passed
// over and reception goes on.
void RelayModule::Receive() {
    socket_->async_receive_from(asio::buffer(buffer_), from_,
                                [this](const boost::system::error_code& ec, size_t n) {
                                    // The is_open test catches a receive that had already
                                    // completed when Stop closed the socket.
                                    if (ec == asio::error::operation_aborted || !socket_->is_open()) return;
                                    if (!ec) Handle(n);
                                    // Drain what is already waiting without going back through the loop for
                                    // each datagram.
                                    for (int i = 0; i < 64; ++i) {
                                        // The cap of 64 lets timers and HTTP work on the same
                                        // thread have their turn under steady traffic.
                                        boost::system::error_code e;
                                        size_t m = socket_->receive_from(asio::buffer(buffer_), from_, 0, e);
                                        if (e) break;
                                        Handle(m);
                                    }
                                    Receive();
                                });
}

void RelayModule::Handle(size_t n) {
    const uint8_t* p = buffer_.data();
    auto drop = [&] { ++counts_.dropped; };
    // The limit is 42 + 1450 = 1492 bytes, below the 2048 of buffer_, so a datagram cut off at the
    // buffer's size is still dropped here.
    if (n < 2 || n > kBindSize + kMaxPayload) return drop();
    if (p[0] == kData) {
        if (n - 2 > kMaxPayload) return drop();
        auto who = byEndpoint_.find(from_);
        if (who == byEndpoint_.end()) return drop();
        auto it = allocations_.find(who->second.first);
        if (it == allocations_.end()) return drop();
        Allocation& a = it->second;
        int fromSlot = who->second.second, toSlot = p[1];
        // The slot byte can be anything up to 255, so it is checked before it indexes slots.
        // Traffic runs only between the host and a joiner: 0 to 2 passes, 2 to 1 is dropped.
        if (toSlot >= static_cast<int>(a.slots.size()) || toSlot == fromSlot ||
            (fromSlot != 0 && toSlot != 0))
            return drop();
        Slot& to = a.slots[toSlot];
        if (!to.bound) return drop();
        // Overwritten in place, since the receiver needs the sender's slot and the size must not
        // change.
        buffer_[1] = static_cast<uint8_t>(fromSlot);
        if (tap_) tap_(buffer_.data(), n);
        boost::system::error_code ec;
        // A send error is ignored like any lost datagram; it still counts as forwarded and as
        // traffic.
        socket_->send_to(asio::buffer(buffer_.data(), n), to.endpoint, 0, ec);
        a.lastTraffic = std::chrono::steady_clock::now();
        ++counts_.forwarded;
        return;
    }
    if (p[0] != kBind || n != kBindSize) return drop();
    Id id;
    std::memcpy(id.data(), p + 1, 16);
    int slot = p[17];
    uint64_t nonce = ReadU64(p + 18);
    auto it = allocations_.find(id);
    if (it == allocations_.end()) return drop();
    Allocation& a = it->second;
    if (slot >= static_cast<int>(a.slots.size()) || !a.slots[slot].handedOut) return drop();
    Key key = BindKey(a, slot);
    uint8_t mac[16];
    // The MAC covers type, id, slot and nonce: 1 + 16 + 1 + 8 = 26 bytes. The comparison takes
    // constant time, so its duration does not tell how many bytes matched.
    crypto_generichash(mac, sizeof mac, p, 26, key.data(), key.size());
    if (sodium_memcmp(mac, p + 26, sizeof mac) != 0) return drop();
    Slot& s = a.slots[slot];
    // lastNonce starts at 0, so the first nonce must be at least 1. After 5, both 4 and 5 are
    // dropped and 6 passes. It is stored only once all checks have passed, so a dropped bind uses
    // up no nonce.
    if (nonce <= s.lastNonce) return drop();
    if (s.bound && s.endpoint != from_) return drop();
    // An endpoint may hold one slot across all allocations, because data finds its slot by
    // endpoint alone. Binding the same slot again with a higher nonce passes and also puts off the
    // idle timeout.
    auto other = byEndpoint_.find(from_);
    if (other != byEndpoint_.end() && (other->second.first != id || other->second.second != slot))
        return drop();
    s.lastNonce = nonce;
    s.bound = true;
    s.endpoint = from_;
    byEndpoint_[from_] = {id, slot};
    a.lastTraffic = std::chrono::steady_clock::now();
    ++counts_.binds;
    uint8_t ack[10];
    ack[0] = kBindAck;
    ack[1] = static_cast<uint8_t>(slot);
    // The nonce goes back byte for byte, so the game can tell which bind was answered.
    std::memcpy(ack + 2, p + 18, 8);
    boost::system::error_code ec;
    socket_->send_to(asio::buffer(ack), from_, 0, ec);
}

}  // namespace services
