// The relay on loopback, in-process: a datagram's round trip through it (joiner -> relay -> host,
// echoed back the same way) against the same echo sent directly between two sockets, as p50/p99
// counters; and how many datagrams a second one relay forwards (sent in bursts, counted at the
// receiver, losses reported).
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <chrono>
#include <thread>
#include <vector>

#include "server/RelayWire.h"
#ifndef TALLOWEN_SOURCE_DIR
#define TALLOWEN_SOURCE_DIR "."  // the fixture reads the shipped configuration from here
#endif
#include "tests/server/ServerFixture.h"

namespace {
namespace asio = boost::asio;
using asio::ip::udp;
using Clock = std::chrono::steady_clock;

// Port 0 lets the system pick a free loopback port for each side. The socket is built from io, so
// io has to stay declared before it. All calls on the socket are synchronous, so io is never run.
struct Side {
    asio::io_context io;
    udp::socket s{io, udp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    std::vector<uint8_t> id, bindKey;
    uint8_t slot = 0;
};

// Two hex digits make one byte: "0aff" gives a buffer of 2 bytes, 0x0a and 0xff.
std::vector<uint8_t> Unhex(const std::string& t) {
    std::vector<uint8_t> b(t.size() / 2);
    size_t n = 0;
    sodium_hex2bin(b.data(), b.size(), t.data(), t.size(), nullptr, &n, nullptr);
    return b;
}

// Once constructed, both sides are bound to one allocation and can exchange datagrams. The host
// and the guest sign in as separate anonymous sessions; the first creates the allocation and the
// second enters it by join code.
struct Relay {
    services::test::ServerFixture server{[] {
        auto o = services::test::ServerFixture::TestOptions();
        o.logRequests = false;
        return o;
    }()};
    Side host, guest;
    udp::endpoint relay;
    Relay() {
        auto http = server.Client();
        std::string a = http.Post("/auth/v1/anonymous", "").json()["sessionToken"];
        std::string b = http.Post("/auth/v1/anonymous", "").json()["sessionToken"];
        auto alloc = http.Post("/relay/v1/allocations", R"({"maxConnections":1})", a).json();
        std::string code =
            http.Get("/relay/v1/allocations/" + alloc["allocationId"].get<std::string>() + "/joincode", a)
                .json()["joinCode"];
        auto join = http.Post("/relay/v1/join", services::Json{{"joinCode", code}}.dump(), b).json();
        relay = {asio::ip::make_address("127.0.0.1"), alloc["endpoint"]["port"].get<uint16_t>()};
        // The allocation's answer sets up the host and the join's answer the guest; the same three
        // fields are read from both.
        for (auto [side, g] : {std::pair{&host, alloc}, std::pair{&guest, join}}) {
            side->id = Unhex(g["allocationId"]);
            side->bindKey = Unhex(g["bindKey"]);
            side->slot = g["slot"];
            auto bind = services::relay::MakeBind(side->id.data(), side->slot, 1, side->bindKey.data());
            side->s.send_to(asio::buffer(bind), relay);
            uint8_t ack[64];
            udp::endpoint from;
            // This blocking receive holds the constructor until an answer to the bind arrives, so
            // the timed loops start with both sides bound and no answer left waiting in a socket.
            side->s.receive_from(asio::buffer(ack), from);
        }
    }
};

// Sorts the caller's samples in place. With 20000 of them p50 is element 10000 and p99 element
// 19800; the integer division keeps the index below the size for any non-empty list.
void Report(benchmark::State& state, std::vector<double>& us) {
    std::sort(us.begin(), us.end());
    if (us.empty()) return;
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
}

void BM_RoundTripThroughRelay(benchmark::State& state) {
    Relay r;
    // Two header bytes, the kind and the receiving slot, then 100 bytes of payload.
    std::vector<uint8_t> out(2 + 100, 0), in(2048);
    out[0] = services::relay::kData;
    std::vector<double> us;
    udp::endpoint from;
    for (auto _ : state) {
        auto t0 = Clock::now();
        out[1] = 0;
        r.guest.s.send_to(asio::buffer(out), r.relay);
        // The n bytes that arrived are echoed with only the slot byte changed, so both legs carry
        // the same payload.
        size_t n = r.host.s.receive_from(asio::buffer(in), from);
        in[1] = 1;  // back to the joiner
        r.host.s.send_to(asio::buffer(in.data(), n), r.relay);
        r.guest.s.receive_from(asio::buffer(in), from);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    Report(state, us);
}
// Wall time, because the thread spends much of a round trip blocked in receives, which its own CPU
// time would leave out.
BENCHMARK(BM_RoundTripThroughRelay)->Iterations(20000)->UseRealTime();

// The baseline sends the same 102 bytes with the same calls, so the gap to the relayed figure is
// what the relay adds.
void BM_RoundTripDirect(benchmark::State& state) {
    Side a, b;
    std::vector<uint8_t> out(102, 0), in(2048);
    std::vector<double> us;
    udp::endpoint from;
    for (auto _ : state) {
        auto t0 = Clock::now();
        a.s.send_to(asio::buffer(out), b.s.local_endpoint());
        size_t n = b.s.receive_from(asio::buffer(in), from);
        b.s.send_to(asio::buffer(in.data(), n), a.s.local_endpoint());
        a.s.receive_from(asio::buffer(in), from);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    Report(state, us);
}
BENCHMARK(BM_RoundTripDirect)->Iterations(20000)->UseRealTime();

// Bursts of 64 datagrams joiner -> host, the receiver draining between bursts; counts what arrived.
void BM_ForwardedPerSecond(benchmark::State& state) {
    Relay r;
    int size = 4 * 1024 * 1024;
    // Nothing reads the host's socket while a burst is being sent, so all 64 datagrams may have to
    // wait in this buffer.
    r.host.s.set_option(asio::socket_base::receive_buffer_size(size));
    // Set only after the Relay is built, since its bind needs blocking receives. From here a
    // receive with nothing waiting returns an error at once, which lets the loop below check its
    // deadline instead of hanging on a lost datagram.
    r.host.s.non_blocking(true);
    std::vector<uint8_t> out(2 + 100, 0), in(2048);
    out[0] = services::relay::kData;
    uint64_t sent = 0, got = 0;
    udp::endpoint from;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) r.guest.s.send_to(asio::buffer(out), r.relay);
        sent += 64;
        // Both counts run over the whole benchmark, so a datagram that misses the 5 ms of its own
        // burst is still counted if a later burst reads it.
        auto until = Clock::now() + std::chrono::milliseconds(5);
        while (got < sent && Clock::now() < until) {
            boost::system::error_code ec;
            r.host.s.receive_from(asio::buffer(in), from, 0, ec);
            if (!ec) ++got;
        }
    }
    state.counters["forwarded_per_s"] =
        benchmark::Counter(static_cast<double>(got), benchmark::Counter::kIsRate);
    // The loop stops receiving when got reaches sent, so this unsigned subtraction cannot wrap.
    state.counters["lost"] = static_cast<double>(sent - got);
}
BENCHMARK(BM_ForwardedPerSecond)->Iterations(5000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
