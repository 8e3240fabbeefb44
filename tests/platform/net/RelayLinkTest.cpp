// A host and a client in one process connected through a real relay on loopback: the networked
// layer works unchanged over the link, and with the connection type "dtls" nothing the relay
// forwards carries a call's bytes in the clear (with "udp" the same bytes are plainly there, which
// shows the check can see them).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/GameObject.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/RelayLink.h"
#include "platform/net/RelayService.h"
#include "server/ServerFixture.h"

using namespace platform::net;

namespace {

// The fixture starts a services server in the test process, has a host reserve a relay allocation
// over HTTP and a guest join it by code, then gives each side's grant to its own NetworkManager.
// The test steps frames until the client is connected and its call lands in the host's Puller.
// Meanwhile the relay's tap copies datagrams into a mutex-guarded list, searched for the marker at
// the end. A separate test opens a link directly with bad data.
constexpr uint32_t kPull = 21;
constexpr uint32_t kMarker = 0xC0FFEE42u;  // a call's payload, easy to spot in a datagram

class Puller : public NetworkBehaviour {
public:
    std::vector<uint32_t> got;
    std::string GetTypeName() const override { return "Puller"; }
    void InitializeRpcs() override {
        // A payload that is short or has bytes left over returns false before got is touched, so a
        // recorded number came from exactly one U32.
        RegisterRpc(kPull, "PullServerRpc", RpcKind::Server, [this](Reader& r, uint64_t) {
            uint32_t n = 0;
            if (!r.U32(n) || !r.End()) return false;
            got.push_back(n);
            return true;
        });
    }
    void Pull(uint32_t n) {
        Writer w;
        w.U32(n);
        SendServerRpc(kPull, w);
    }
};

// As the game's relay client reads an allocation or a join allocation.
RelayServerData FromGrant(const services::Json& j, const std::string& type) {
    return platform::net::MakeRelayServerData(platform::net::ParseAllocation(j.dump()).value(), type);
}

class ThroughTheRelay : public ::testing::TestWithParam<const char*> {
protected:
    // Called while the server member is being built; the lambda keeps the fixture's pointer and
    // touches tapMutex and seen only when the tap is called.
    static services::ServerOptions Options(ThroughTheRelay* self) {
        auto o = services::test::ServerFixture::TestOptions();
        o.relayTap = [self](const uint8_t* p, size_t n) {
            std::lock_guard lock(self->tapMutex);
            self->seen.emplace_back(p, p + n);
        };
        return o;
    }
    void SetUp() override {
        ASSERT_TRUE(server.started()) << server.error();
        auto http = server.Client();
        std::string hostToken = http.Post("/auth/v1/anonymous", "").json()["sessionToken"];
        std::string guestToken = http.Post("/auth/v1/anonymous", "").json()["sessionToken"];
        auto a = http.Post("/relay/v1/allocations", R"({"maxConnections":1})", hostToken).json();
        std::string code =
            http.Get("/relay/v1/allocations/" + a["allocationId"].get<std::string>() + "/joincode", hostToken)
                .json()["joinCode"];
        auto j = http.Post("/relay/v1/join", services::Json{{"joinCode", code}}.dump(), guestToken).json();
        host = Make("Host");
        client = Make("Client");
        host.first->transport().SetRelayServerData(FromGrant(a, GetParam()));
        client.first->transport().SetRelayServerData(FromGrant(j, GetParam()));
        // Registered before either side starts, so the host's own id, 0, is caught too.
        host.first->OnClientConnectedCallback.push_back([this](uint64_t id) { hostSaw.push_back(id); });
        client.first->OnClientConnectedCallback.push_back([this](uint64_t id) { clientSaw.push_back(id); });
    }
    void TearDown() override {
        client.first->Shutdown();
        host.first->Shutdown();
    }
    std::pair<NetworkManager*, Puller*> Make(const std::string& name) {
        auto* m = engine::GameObject::Create(name + "Net")->AddComponent<NetworkManager>();
        auto* obj = engine::GameObject::Create(name + "Puller");
        auto* no = obj->AddComponent<NetworkObject>();
        // The same id on both sides pairs the two Pullers, so the client's call finds the host's.
        // With two managers in one process, each object is told which one it belongs to.
        no->sceneObjectId = 9;
        no->SetManager(m);
        return {m, obj->AddComponent<Puller>()};
    }
    template <class F>
    bool Until(F done) {
        // The deadline is in real time because datagrams cross real sockets; the 1 ms sleep lets
        // other threads work between frames. A condition that already holds returns true without a
        // frame.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            runner.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool RelaySawTheMarker() {
        // kMarker as the writer lays it out, low byte first: 0xC0FFEE42 becomes 42 EE FF C0.
        // Change the two together.
        const uint8_t m[4] = {0x42, 0xEE, 0xFF, 0xC0};
        std::lock_guard lock(tapMutex);
        return std::any_of(seen.begin(), seen.end(), [&](const Bytes& d) {
            return std::search(d.begin(), d.end(), std::begin(m), std::end(m)) != d.end();
        });
    }

    // The server's tap uses this mutex and the list below, so both are declared before the server:
    // built earlier and destroyed later.
    std::mutex tapMutex;
    std::vector<Bytes> seen;
    services::test::ServerFixture server{Options(this)};
    engine::HeadlessRunner runner;
    std::pair<NetworkManager*, Puller*> host, client;
    std::vector<uint64_t> hostSaw, clientSaw;
};

TEST_P(ThroughTheRelay, TheMatchConnectsAndCallsArrive) {
    ASSERT_TRUE(host.first->StartHost());
    ASSERT_TRUE(client.first->StartClient());
    ASSERT_TRUE(Until([&] { return !clientSaw.empty(); })) << "the client never connected";
    EXPECT_EQ(clientSaw, (std::vector<uint64_t>{1}));
    EXPECT_EQ(hostSaw, (std::vector<uint64_t>{0, 1}));
    client.second->Pull(kMarker);
    ASSERT_TRUE(Until([&] { return !host.second->got.empty(); }));
    EXPECT_EQ(host.second->got, (std::vector<uint32_t>{kMarker}));
    // The call has already reached the host, so a missing marker cannot mean that nothing was
    // sent.
    EXPECT_EQ(RelaySawTheMarker(), std::string(GetParam()) == "udp");
}

INSTANTIATE_TEST_SUITE_P(ConnectionTypes, ThroughTheRelay, ::testing::Values("dtls", "udp"),
                         [](const auto& info) { return std::string(info.param); });

TEST(RelayLinkOpen, RefusesIncompleteData) {
    RelayServerData d;
    d.endpointHost = "127.0.0.1";
    d.endpointPort = 9;
    d.connectionType = "dtls";
    std::string why;
    EXPECT_FALSE(RelayLink::Open(d, true, 7777, &why));
    EXPECT_EQ(why, "the relay data is incomplete");
    // With the id and both keys filled in, the data passes the completeness check and the
    // connection type becomes the reason for refusal.
    d.allocationId.assign(16, 0);
    d.bindKey.assign(32, 0);
    d.key.assign(32, 0);
    d.connectionType = "tls";
    EXPECT_FALSE(RelayLink::Open(d, true, 7777, &why));
    EXPECT_EQ(why, "unknown connection type tls");
}

}  // namespace
