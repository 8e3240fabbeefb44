// tallowen-services under load: configuration fetches over 64 keep-alive connections (requests a
// second, p50 and p99 latency), and one fetch at a time on one kept connection (the latency a game
// sees; Nagle's delay or a thread per connection would show here as tens of milliseconds). The
// server runs in-process on its own thread, logging every request to a sink that drops the lines,
// with the rate limit raised: all the load comes from one address.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/Server.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

const char* kEnvironment = "6a1f2c3d-7e4b-4c59-9a0e-3b8d2f61c7a4";

// One running server and one session token, shared by the benchmarks. The constructor starts the
// server first and then signs in over plain blocking HTTP; if the start fails it throws with the
// server's reason.
struct Services {
    Services() {
        dir =
            std::filesystem::temp_directory_path() / ("tallowen-services-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        services::ServerOptions o;
        // Port 0 avoids a clash with a server already running; clients ask server->port() for the
        // real one.
        o.port = 0;
        o.dataDir = dir.string();
        // The shipped configuration, found through the assets folder one up from bench/.
        o.requestsPerSecond = 1e9;
        o.burst = 1e9;
        o.logSink = [](std::string_view) {};
        server = std::make_unique<services::Server>(o);
        std::string why;
        if (!server->Start(&why)) throw std::runtime_error(why);
        // Has to come before the sign-in below, whose blocking read waits for this server's
        // answer.
        server->RunInBackground();
        // One signed-in player for every fetch.
        asio::io_context io;
        tcp::socket s(io);
        s.connect({asio::ip::make_address("127.0.0.1"), server->port()});
        http::request<http::string_body> req{http::verb::post, "/auth/v1/anonymous", 11};
        req.set(http::field::host, "127.0.0.1");
        // Writes the Content-Length header, 0 for this empty POST.
        req.prepare_payload();
        http::write(s, req);
        beast::flat_buffer b;
        http::response<http::string_body> res;
        http::read(s, b, res);
        auto body = res.body();
        // The searched text is 16 characters long, so adding 16 lands on the token's first
        // character. In {"sessionToken":"ab12"} the match is at 1, the token starts at 17 and the
        // next quote is at 21, which gives 4 characters. The match needs the JSON written without
        // a space after the colon.
        auto at = body.find("\"sessionToken\":\"") + 16;
        token = body.substr(at, body.find('"', at) - at);
    }
    ~Services() {
        // The server goes before its data folder is deleted; left to the member destructors, it
        // would outlive the folder.
        server.reset();
        std::filesystem::remove_all(dir);
    }
    // Builds the whole request as one string that can be sent again and again unchanged.
    // Content-Length is taken from the body, so the body can be edited freely. HTTP/1.1 keeps the
    // connection open unless told otherwise, so no header asks for it.
    std::string Request() const {
        std::string body = R"({"userAttributes":{"playCount":0},"appAttributes":{"versionNumber":"1.61"}})";
        return std::string("POST /config/v1/") + kEnvironment +
               " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nAuthorization: Bearer " +
               token + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    std::filesystem::path dir;
    std::unique_ptr<services::Server> server;
    std::string token;
};

// Built on the first call, which the benchmarks make before their timed loops, and destroyed at
// exit.
Services& TheServices() {
    static Services s;
    return s;
}

// One keep-alive connection that sends a fetch, reads the answer and sends the next until the
// deadline, recording each request's latency.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    // The request and the latency list are held by reference and must outlive the connection. The
    // list is appended to without a lock, so only connections run by the same thread may share
    // one.
    Connection(asio::io_context& io, const std::string& request, Clock::time_point deadline,
               std::vector<double>& latencies)
        : socket_(io), request_(request), deadline_(deadline), latencies_(latencies) {}
    void Start(uint16_t port) {
        socket_.connect({asio::ip::make_address("127.0.0.1"), port});
        socket_.set_option(tcp::no_delay(true));
        Send();
    }
    size_t failures = 0;

private:
    // Write, read and the next Send form a chain of callbacks with one request in flight at a
    // time. Each callback holds self, which keeps the object alive. The deadline is checked only
    // before sending, so a request already under way is finished and counted. Returning without a
    // new write ends the chain, and that is what lets io.run() return.
    void Send() {
        if (Clock::now() >= deadline_) return;
        sent_ = Clock::now();
        asio::async_write(
            socket_, asio::buffer(request_), [self = shared_from_this()](beast::error_code ec, size_t) {
                if (ec) return void(self->failures++);
                // A fresh message for each answer, so nothing of the last body is carried over.
                // buffer_ is kept instead, because a read may take in bytes beyond the end of its
                // message.
                self->res_ = {};
                http::async_read(
                    self->socket_, self->buffer_, self->res_, [self](beast::error_code ec, size_t) {
                        // An error or a status other than 200 ends this connection's chain, so a
                        // connection adds at most 1 to the failures and sends nothing more.
                        if (ec || self->res_.result_int() != 200) return void(self->failures++);
                        self->latencies_.push_back(
                            std::chrono::duration<double, std::milli>(Clock::now() - self->sent_).count());
                        self->Send();
                    });
            });
    }
    tcp::socket socket_;
    const std::string& request_;
    Clock::time_point deadline_;
    std::vector<double>& latencies_;
    beast::flat_buffer buffer_;
    http::response<http::string_body> res_;
    Clock::time_point sent_;
};

// Reorders v but doesn't fully sort it; a second call on the same list still works, as nth_element
// accepts any order. With 10 values, 0.50 picks index 5 and 0.99 index 9; the min keeps a p of 1
// inside the list.
double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(i), v.end());
    return v[i];
}

void BM_ConfigFetches64Connections(benchmark::State& state) {
    Services& s = TheServices();
    const std::string request = s.Request();
    const int connections = 64, threads = 4;
    for (auto _ : state) {
        auto start = Clock::now();
        auto deadline = start + std::chrono::seconds(2);
        std::vector<std::vector<double>> latencies(threads);
        std::vector<std::thread> workers;
        std::atomic<size_t> failures{0};
        for (int t = 0; t < threads; ++t) {
            // Each worker runs 16 connections on its own io_context, so one thread handles all
            // callbacks of a connection and writes only its own list, latencies[t]. Only the
            // failure total is shared, hence the atomic.
            workers.emplace_back([&, t] {
                asio::io_context io;
                std::vector<std::shared_ptr<Connection>> conns;
                for (int c = 0; c < connections / threads; ++c) {
                    conns.push_back(std::make_shared<Connection>(io, request, deadline, latencies[t]));
                    conns.back()->Start(s.server->port());
                }
                // Returns when all of this worker's connections have stopped. conns still owns
                // them then, so their failures can be read, and being declared after io it is
                // destroyed before it.
                io.run();
                for (auto& c : conns) failures += c->failures;
            });
        }
        for (auto& w : workers) w.join();
        // Measured to the last join, so the rate also covers the connecting and the requests that
        // finish after the 2 s deadline.
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::vector<double> all;
        for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
        state.counters["requests_per_s"] = static_cast<double>(all.size()) / seconds;
        state.counters["p50_ms"] = Percentile(all, 0.50);
        state.counters["p99_ms"] = Percentile(all, 0.99);
        state.counters["failures"] = static_cast<double>(failures.load());
    }
}
// One iteration is a complete 2 s run by itself, and the counters are assigned rather than summed.
// Real time is needed because the work happens on other threads.
BENCHMARK(BM_ConfigFetches64Connections)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_SequentialConfigFetch(benchmark::State& state) {
    Services& s = TheServices();
    const std::string request = s.Request();
    asio::io_context io;
    tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), s.server->port()});
    socket.set_option(tcp::no_delay(true));
    // Lives across iterations with the socket, for bytes read ahead of the next answer.
    beast::flat_buffer buffer;
    for (auto _ : state) {
        asio::write(socket, asio::buffer(request));
        http::response<http::string_body> res;
        http::read(socket, buffer, res);
        if (res.result_int() != 200) state.SkipWithError("fetch refused");
    }
}
BENCHMARK(BM_SequentialConfigFetch)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
