// Online pulls on loopback, host and joining phone in one process: the time from a tap's call on the
// joining phone to the divider moving on the host (one way) and back on the joining phone itself (the
// host's relay), against a bare ENet reliable ping between two ENet hosts in the same run; and the
// bytes on the wire per pull (both directions, ENet's headers and acknowledgements included) against
// the pull payload's 4 bytes.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "platform/net/NetworkManager.h"

using namespace platform::net;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint32_t kPullServer = 2590169112u;  // the pull's ids, as the player half registers them
constexpr uint32_t kPullClient = 668652192u;

class Half : public NetworkBehaviour {
public:
    int movedOnThisPeer = 0;
    std::string GetTypeName() const override { return "Player"; }
    void InitializeRpcs() override {
        RegisterRpc(kPullServer, "PlayerPulledServerRPC", RpcKind::Server, [this](Reader& r, uint64_t) {
            int32_t side = 0;
            if (!r.I32(side) || !r.End()) return false;
            Writer w;
            w.I32(side);
            SendClientRpc(kPullClient, w);  // the host relays; it moves its own divider at once
            return true;
        });
        RegisterRpc(kPullClient, "PlayerPulledClientRPC", RpcKind::Client, [this](Reader& r, uint64_t) {
            int32_t side = 0;
            if (!r.I32(side) || !r.End()) return false;
            ++movedOnThisPeer;
            return true;
        });
    }
    void Pull() {
        Writer w;
        w.I32(0);
        SendServerRpc(kPullServer, w);
    }
};

struct Pair {
    NetworkManager* host = nullptr;
    NetworkManager* client = nullptr;
    Half* hostHalf = nullptr;
    Half* clientHalf = nullptr;

    Pair() {
        auto make = [](const char* name, NetworkManager*& m, Half*& h) {
            m = engine::GameObject::Create(std::string(name) + "Net")->AddComponent<NetworkManager>();
            auto* go = engine::GameObject::Create(std::string(name) + "Half");
            auto* no = go->AddComponent<NetworkObject>();
            no->sceneObjectId = 9;
            no->SetManager(m);
            h = go->AddComponent<Half>();
        };
        make("Host", host, hostHalf);
        make("Client", client, clientHalf);
        host->transport().SetConnectionData("127.0.0.1", 0);
        host->StartHost();
        client->transport().SetConnectionData("127.0.0.1", host->BoundPort());
        client->StartClient();
        auto until = Clock::now() + std::chrono::seconds(3);
        while (!client->IsConnectedClient() && Clock::now() < until) Pump();
    }
    ~Pair() {
        client->Shutdown();
        host->Shutdown();
        engine::Engine::Reset();
    }
    // One frame of each game: service what arrived, flush what the frame queued.
    void Pump() {
        client->Service();
        host->Service();
        client->Flush();
        host->Flush();
    }
};

void Report(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

void BM_PullToHostDivider(benchmark::State& state) {
    Pair pair;
    std::vector<double> us;
    for (auto _ : state) {
        int before = pair.hostHalf->movedOnThisPeer;
        auto t0 = Clock::now();
        pair.clientHalf->Pull();
        pair.client->Flush();
        while (pair.hostHalf->movedOnThisPeer == before) pair.Pump();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        // Let the relay reach the joining phone before the next pull.
        int mine = pair.clientHalf->movedOnThisPeer;
        while (pair.clientHalf->movedOnThisPeer == mine) pair.Pump();
    }
    Report(state, us);
}
BENCHMARK(BM_PullToHostDivider)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_PullBackToOwnDivider(benchmark::State& state) {
    Pair pair;
    std::vector<double> us;
    uint64_t bytesBefore = pair.host->BytesSent() + pair.client->BytesSent();
    int64_t pulls = 0;
    for (auto _ : state) {
        int before = pair.clientHalf->movedOnThisPeer;
        auto t0 = Clock::now();
        pair.clientHalf->Pull();
        pair.client->Flush();
        while (pair.clientHalf->movedOnThisPeer == before) pair.Pump();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        ++pulls;
    }
    // Acknowledgements of the last pull still to go out.
    for (int i = 0; i < 50; ++i) pair.Pump();
    uint64_t bytes = pair.host->BytesSent() + pair.client->BytesSent() - bytesBefore;
    state.counters["wire_bytes_per_pull"] = static_cast<double>(bytes) / static_cast<double>(pulls);
    state.counters["payload_bytes"] = 4;
    Report(state, us);
}
BENCHMARK(BM_PullBackToOwnDivider)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Two bare ENet hosts: a 4-byte reliable packet there and back.
void BM_BareEnetPing(benchmark::State& state) {
    enet_initialize();
    ENetAddress a{};
    enet_address_set_host(&a, "127.0.0.1");
    a.port = 0;
    ENetHost* server = enet_host_create(&a, 1, 1, 0, 0);
    ENetAddress bound{};
    enet_socket_get_address(server->socket, &bound);
    ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
    ENetPeer* toServer = enet_host_connect(client, &bound, 1, 0);
    ENetEvent e;
    bool up = false;
    auto until = Clock::now() + std::chrono::seconds(3);
    while (!up && Clock::now() < until) {
        while (enet_host_service(server, &e, 0) > 0) {
        }
        while (enet_host_service(client, &e, 0) > 0)
            if (e.type == ENET_EVENT_TYPE_CONNECT) up = true;
    }
    std::vector<double> us;
    uint8_t payload[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        auto t0 = Clock::now();
        enet_peer_send(toServer, 0, enet_packet_create(payload, 4, ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client);
        bool back = false;
        while (!back) {
            while (enet_host_service(server, &e, 0) > 0)
                if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    enet_peer_send(e.peer, 0, e.packet);  // echoed as it came
                    enet_host_flush(server);
                }
            while (enet_host_service(client, &e, 0) > 0)
                if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    enet_packet_destroy(e.packet);
                    back = true;
                }
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    enet_peer_disconnect_now(toServer, 0);
    enet_host_destroy(client);
    enet_host_destroy(server);
    Report(state, us);
}
BENCHMARK(BM_BareEnetPing)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
