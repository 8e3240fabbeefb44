// The online road's own latency, in-process against a real tallowen-services on loopback: from the
// host asking for a relay allocation to the joining game's connected callback. Each run: the host
// allocates a relay, gets its join code and creates a lobby carrying it, and starts hosting; the
// joiner quick-joins, joins the relay by the lobby's code and connects through the relay with the
// "dtls" link. Two signed-in players with their own HTTP connections, as two games have. Reported as
// p50/p99 in milliseconds, for the whole road and each of its steps. The frames are pumped without
// pause, so a game's frame pacing (up to one frame per network step) is not part of the figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/RelayService.h"
#ifndef TALLOWEN_SOURCE_DIR
#define TALLOWEN_SOURCE_DIR "."  // the fixture reads the shipped configuration from here
#endif
#include "tests/server/ServerFixture.h"

namespace {
using Clock = std::chrono::steady_clock;
using platform::net::NetworkManager;
using platform::net::RelayServerData;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// As the game's relay client reads an allocation or a join allocation.
RelayServerData FromGrant(const services::Json& j) {
    return platform::net::MakeRelayServerData(platform::net::ParseAllocation(j.dump()).value(), "dtls");
}

struct Steps {
    std::vector<double> create, quickJoin, relayJoin, connect, total;
};

void Report(benchmark::State& state, const char* name, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters[std::string(name) + "_p50_ms"] = ms[ms.size() / 2];
    state.counters[std::string(name) + "_p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void BM_LobbyCreateToConnected(benchmark::State& state) {
    services::test::ServerFixture server{[] {
        auto o = services::test::ServerFixture::TestOptions();
        o.logRequests = false;
        return o;
    }()};
    if (!server.started()) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    engine::HeadlessRunner runner;
    Steps steps;
    int failed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Signed in beforehand, as both games are by the time a player presses a button.
        auto hostHttp = server.Client(), joinHttp = server.Client();
        std::string hostToken = hostHttp.Post("/auth/v1/anonymous", "").json()["sessionToken"];
        std::string joinToken = joinHttp.Post("/auth/v1/anonymous", "").json()["sessionToken"];
        auto* host = engine::GameObject::Create("HostNet")->AddComponent<NetworkManager>();
        auto* joiner = engine::GameObject::Create("JoinNet")->AddComponent<NetworkManager>();
        bool connected = false;
        joiner->OnClientConnectedCallback.push_back([&](uint64_t) { connected = true; });
        runner.Frame();
        engine::LogCapture log;
        state.ResumeTiming();

        auto t0 = Clock::now();
        auto alloc = hostHttp.Post("/relay/v1/allocations", R"({"maxConnections":1})", hostToken).json();
        std::string relayCode =
            hostHttp
                .Get("/relay/v1/allocations/" + alloc["allocationId"].get<std::string>() + "/joincode",
                     hostToken)
                .json()["joinCode"];
        host->transport().SetRelayServerData(FromGrant(alloc));
        services::Json lobbyBody = {
            {"name", "lobbyName"},
            {"maxPlayers", 2},
            {"data", {{"RelayJoinCode", {{"value", relayCode}, {"visibility", "member"}}}}}};
        auto lobby = hostHttp.Post("/lobby/v1/lobbies", lobbyBody.dump(), hostToken).json();
        bool hosting = host->StartHost();
        auto t1 = Clock::now();
        auto joined = joinHttp.Post("/lobby/v1/quickjoin", "{}", joinToken).json();
        auto t2 = Clock::now();
        std::string code = joined["data"]["RelayJoinCode"]["value"];
        auto grant =
            joinHttp.Post("/relay/v1/join", services::Json{{"joinCode", code}}.dump(), joinToken).json();
        joiner->transport().SetRelayServerData(FromGrant(grant));
        auto t3 = Clock::now();
        bool started = hosting && joiner->StartClient();
        auto until = t3 + std::chrono::seconds(5);
        while (started && !connected && Clock::now() < until) {
            runner.Frame();
            std::this_thread::yield();
        }
        auto t4 = Clock::now();

        state.PauseTiming();
        if (connected) {
            steps.create.push_back(Ms(t0, t1));
            steps.quickJoin.push_back(Ms(t1, t2));
            steps.relayJoin.push_back(Ms(t2, t3));
            steps.connect.push_back(Ms(t3, t4));
            steps.total.push_back(Ms(t0, t4));
        } else {
            ++failed;
            fprintf(stderr, "run %zu: hosting %d started %d lobby %s joined %s code %s/%s\n",
                    steps.total.size() + failed, hosting, started, lobby.dump().c_str(),
                    joined.dump().c_str(), relayCode.c_str(), code.c_str());
            for (auto& t : log.Texts()) fprintf(stderr, "  %s\n", t.c_str());
        }
        joiner->Shutdown();
        host->Shutdown();
        hostHttp.Send(boost::beast::http::verb::delete_,
                      "/lobby/v1/lobbies/" + lobby.value("id", std::string("none")), {},
                      {{"Authorization", "Bearer " + hostToken}});
        engine::Object::Destroy(host->gameObject());
        engine::Object::Destroy(joiner->gameObject());
        runner.Frame();
        state.ResumeTiming();
    }
    Report(state, "road", steps.total);
    Report(state, "lobby_create", steps.create);
    Report(state, "quick_join", steps.quickJoin);
    Report(state, "relay_join", steps.relayJoin);
    Report(state, "connect", steps.connect);
    state.counters["failed"] = failed;
}
BENCHMARK(BM_LobbyCreateToConnected)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
