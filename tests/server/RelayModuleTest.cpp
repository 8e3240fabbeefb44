// The relay over real HTTP and real UDP on loopback: allocations and join codes, forwarding between
// the bound endpoints of one allocation, and every refusal answered with silence.
#include <gtest/gtest.h>
#include <sodium.h>

#include <boost/asio.hpp>
#include <thread>

#include "server/RelayModule.h"
#include "server/RelayWire.h"
#include "server/ServerFixture.h"

namespace services::test {
namespace {

namespace asio = boost::asio;
using asio::ip::udp;
using Bytes = std::vector<uint8_t>;

// The result is cut to the number of bytes really decoded, so 64 hex digits give 32 bytes and a
// failed decode shows up as a wrong size.
Bytes Unhex(const std::string& s) {
    Bytes b(s.size() / 2);
    size_t n = 0;
    sodium_hex2bin(b.data(), b.size(), s.data(), s.size(), nullptr, &n, nullptr);
    b.resize(n);
    return b;
}

// One UDP endpoint on loopback that sends to the relay and waits a bounded time for datagrams.
class Endpoint {
public:
    // Port 0 lets the system pick a free port, so each Endpoint has its own source address and the
    // relay can tell them apart.
    explicit Endpoint(uint16_t relayPort)
        : socket_(io_, udp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        relay_ = {asio::ip::make_address("127.0.0.1"), relayPort};
        // Receive polls against a deadline. A blocking socket would hang in the tests that expect
        // silence.
        socket_.non_blocking(true);
    }
    void Send(const Bytes& b) { socket_.send_to(asio::buffer(b), relay_); }
    // Binds come as fixed-size arrays from MakeBind, data packets as vectors.
    template <size_t N>
    void Send(const std::array<uint8_t, N>& b) {
        socket_.send_to(asio::buffer(b), relay_);
    }
    // The next datagram within `ms`, or nothing.
    std::optional<Bytes> Receive(int ms = 300) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        Bytes b(4096);
        while (std::chrono::steady_clock::now() < until) {
            boost::system::error_code ec;
            udp::endpoint from;
            size_t n = socket_.receive_from(asio::buffer(b), from, 0, ec);
            // Having nothing to read counts as an error on a non-blocking socket, so errors just
            // lead to another try until the time is up.
            if (!ec) {
                b.resize(n);
                return b;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::nullopt;
    }

private:
    // Must stay before socket_, which is constructed with it and has to be destroyed first.
    asio::io_context io_;
    udp::socket socket_;
    udp::endpoint relay_;
};

// What one side gets over HTTP and then needs to speak UDP: the allocation, its slot, and the
// keys.
struct Grant {
    Bytes allocationId, bindKey, key;
    int slot = 0;
    uint16_t port = 0;
    // Missing fields fall back to empty values, slot -1 and port 0, so an incomplete answer fails
    // a later check instead of throwing.
    static Grant From(const Json& j) {
        return {Unhex(j.value("allocationId", "")), Unhex(j.value("bindKey", "")), Unhex(j.value("key", "")),
                j.value("slot", -1), j["endpoint"].value("port", uint16_t(0))};
    }
    // The nonce must be fresh for each bind of a slot: RefusalsGetNoAnswerAndForwardNothing shows
    // that a repeated one is ignored.
    std::array<uint8_t, relay::kBindSize> Bind(uint64_t nonce) const {
        return relay::MakeBind(allocationId.data(), static_cast<uint8_t>(slot), nonce, bindKey.data());
    }
};

// Byte 0 is the type and byte 1 a slot. On the way to the relay the slot names the receiver; in
// the forwarded packet it names the sender.
Bytes Data(uint8_t slot, const std::string& payload) {
    Bytes b(relay::kDataHeader + payload.size());
    b[0] = relay::kData;
    b[1] = slot;
    std::copy(payload.begin(), payload.end(), b.begin() + relay::kDataHeader);
    return b;
}

// The idle timeout is a template argument because the server starts with the fixture, before a
// test body could change it. 60000 ms keeps allocations alive for ordinary tests; 300 ms lets the
// idle test finish quickly.
template <int IdleMs>
class RelayFixture : public ::testing::Test {
protected:
    static ServerOptions Options() {
        auto o = ServerFixture::TestOptions();
        o.relayIdleTimeout = std::chrono::milliseconds(IdleMs);
        return o;
    }
    // The steps build on each other: two sessions, the host's allocation, its join code, then the
    // guest's join. With maxConnections 1 the guest takes the only free place, so tests start from
    // a full allocation.
    void SetUp() override {
        ASSERT_TRUE(fixture.started()) << fixture.error();
        token = client.Post("/auth/v1/anonymous", "").json().value("sessionToken", "");
        guestToken = client.Post("/auth/v1/anonymous", "").json().value("sessionToken", "");
        auto a = client.Post("/relay/v1/allocations", R"({"maxConnections":1})", token);
        ASSERT_EQ(a.status, 200) << a.body;
        host = Grant::From(a.json());
        auto code =
            client.Get("/relay/v1/allocations/" + a.json().value("allocationId", "") + "/joincode", token);
        ASSERT_EQ(code.status, 200) << code.body;
        joinCode = code.json().value("joinCode", "");
        auto j = client.Post("/relay/v1/join", Json{{"joinCode", joinCode}}.dump(), guestToken);
        ASSERT_EQ(j.status, 200) << j.body;
        guest = Grant::From(j.json());
    }
    // Binds both sides and checks the acks.
    void BindBoth(Endpoint& h, Endpoint& g) {
        h.Send(host.Bind(1));
        g.Send(guest.Bind(1));
        auto ah = h.Receive(), ag = g.Receive();
        // A failing ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(ah && ag);
        EXPECT_EQ((*ah)[0], relay::kBindAck);
        // An ack no larger than its request means that a bind with a false source address cannot
        // make the relay send out more than it took in.
        EXPECT_LE(ah->size(), relay::kBindSize);
    }

    ServerFixture fixture{Options()};
    HttpClient client{fixture.port()};
    std::string token, guestToken, joinCode;
    Grant host, guest;
};
using RelayTest = RelayFixture<60000>;
using RelayIdleTest = RelayFixture<300>;

TEST_F(RelayTest, AllocationAndJoinGiveTheSameKeyAndDifferentSlots) {
    EXPECT_EQ(host.slot, 0);
    EXPECT_EQ(guest.slot, 1);
    // Both sides share key, but each has its own bindKey, so neither can bind the other's slot.
    EXPECT_EQ(host.key, guest.key);
    EXPECT_EQ(host.key.size(), 32u);
    EXPECT_NE(host.bindKey, guest.bindKey);
    EXPECT_EQ(joinCode.size(), 6u);
}

TEST_F(RelayTest, ForwardsBetweenTheBoundEndpointsBothWays) {
    Endpoint h(host.port), g(host.port);
    BindBoth(h, g);
    g.Send(Data(0, "pull"));
    auto got = h.Receive();
    ASSERT_TRUE(got);
    // The guest addressed slot 0 and the host reads slot 1, the guest's own, which is where its
    // reply goes.
    EXPECT_EQ(*got, Data(1, "pull"));  // the slot byte now names the sender
    h.Send(Data(1, "welcome"));
    got = g.Receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, Data(0, "welcome"));
}

TEST_F(RelayTest, RefusalsGetNoAnswerAndForwardNothing) {
    Endpoint h(host.port), g(host.port), stranger(host.port);
    BindBoth(h, g);

    struct Case {
        const char* what;
        std::function<void()> send;
    };
    // Nonce 1 was used up by BindBoth. The forged bind has a fresh one, so the single flipped bit
    // is the reason for its refusal.
    auto forged = guest.Bind(2);
    forged[30] ^= 1;
    // Correctly formed for the guest's slot 1, but made with the host's key.
    auto wrongKey = relay::MakeBind(guest.allocationId.data(), 1, 7, host.bindKey.data());
    std::vector<Case> cases{
        {"data from an unbound source", [&] { stranger.Send(Data(0, "x")); }},
        {"a forged MAC", [&] { stranger.Send(forged); }},
        {"another slot's key", [&] { stranger.Send(wrongKey); }},
        {"a replayed bind", [&] { g.Send(guest.Bind(1)); }},
        {"a third endpoint on a bound slot", [&] { stranger.Send(guest.Bind(5)); }},
        {"a slot past the allocation",
         [&] {
             // One connection gives slots 0 and 1, so 2 is the first that does not exist.
             auto b = relay::MakeBind(guest.allocationId.data(), 2, 9, guest.bindKey.data());
             stranger.Send(b);
         }},
        {"an oversized datagram", [&] { g.Send(Data(0, std::string(RelayModule::kMaxPayload + 1, 'x'))); }},
        {"an unknown type",
         [&] {
             g.Send(Bytes{9, 0, 1, 2});
         }},
        {"a joiner naming itself", [&] { g.Send(Data(1, "loop")); }},
        {"a short bind",
         [&] {
             stranger.Send(Bytes{relay::kBind, 1, 2});
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.send();
        // The first wait is longer, to give the relay time to react; by then anything forwarded
        // should have arrived, and 10 ms each is enough for the other two.
        EXPECT_FALSE(stranger.Receive(60)) << "answered";
        EXPECT_FALSE(h.Receive(10)) << "reached the host";
        EXPECT_FALSE(g.Receive(10)) << "reached the joiner";
    }
    // The real pair still talks, and a fresh bind from the owner is acknowledged.
    g.Send(Data(0, "still here"));
    EXPECT_TRUE(h.Receive());
    // Nonce 9 is fresh for this slot and comes from the endpoint that already holds it.
    g.Send(guest.Bind(9));
    EXPECT_TRUE(g.Receive());
}

TEST_F(RelayTest, ASecondJoinOnAOneConnectionAllocationIsRefused) {
    std::string third = client.Post("/auth/v1/anonymous", "").json().value("sessionToken", "");
    auto r = client.Post("/relay/v1/join", Json{{"joinCode", joinCode}}.dump(), third);
    // The code is still valid but has no place left, hence 409 and not 404.
    EXPECT_EQ(r.status, 409) << r.body;
}

TEST_F(RelayIdleTest, IdleAllocationsAreFreed) {
    Endpoint h(host.port), g(host.port);
    BindBoth(h, g);
    // Well past the 300 ms timeout, with no traffic in between.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    g.Send(Data(0, "late"));
    EXPECT_FALSE(h.Receive(100));
    auto r = client.Post("/relay/v1/join", Json{{"joinCode", joinCode}}.dump(), token);
    // The join code goes together with the allocation: 404, where a full one would answer 409.
    EXPECT_EQ(r.status, 404);
    EXPECT_TRUE(fixture.LogContains("freed: idle"));
}

TEST_F(RelayTest, BadHttpInputIsRefused) {
    struct Case {
        const char* target;
        const char* body;
        int status;
    };
    // A code of the wrong form gives 400, while a well-formed one that matches no allocation gives
    // 404.
    for (auto c :
         {Case{"/relay/v1/allocations", R"({"maxConnections":0})", 400},
          Case{"/relay/v1/allocations", R"({"maxConnections":9})", 400},
          Case{"/relay/v1/allocations", R"({"maxConnections":"1"})", 400},
          Case{"/relay/v1/allocations", R"({"maxConnections":1,"region":5})", 400},
          Case{"/relay/v1/join", R"({"joinCode":"abc"})", 400},
          Case{"/relay/v1/join", R"({"joinCode":"AAAAAA"})", 404}, Case{"/relay/v1/join", "{", 400}}) {
        auto r = client.Post(c.target, c.body, token);
        EXPECT_EQ(r.status, c.status) << c.target << " " << c.body << " " << r.body;
    }
    EXPECT_EQ(client.Post("/relay/v1/allocations", R"({"maxConnections":1})").status, 401);
    auto a = client.Post("/relay/v1/allocations", R"({"maxConnections":1})", token).json();
    // The guest is signed in but does not own this allocation, so it may not fetch the join code.
    EXPECT_EQ(
        client.Get("/relay/v1/allocations/" + a.value("allocationId", "") + "/joincode", guestToken).status,
        403);
    EXPECT_EQ(client.Get("/relay/v1/allocations/zz/joincode", token).status, 404);
}

}  // namespace
}  // namespace services::test
