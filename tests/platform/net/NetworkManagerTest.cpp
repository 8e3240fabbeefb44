// Host and client in one process over loopback: the call rules, the replicated list with its full
// copy on join, spawning from templates, and a peer that keeps sending garbage.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <thread>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Prefab.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "platform/net/NetworkManager.h"

using namespace platform::net;

namespace {

// Runs a host and a client NetworkManager in one process over a real loopback connection and
// checks what each side sees. Probe sits on both sides and writes the calls and list changes it
// receives into got as text, while the managers' callbacks write to the events of their Peer, so
// tests compare strings. What crosses the connection arrives only while Until runs frames; what
// the host does to itself is done when the call returns. Malformed frames skip the connection and
// go straight in through InjectFrame.
struct Rec {
    uint32_t v = 0;
    void NetworkSerialize(BufferSerializer& s) {
        if (s.IsWriter())
            s.writer().U32(v);
        else
            s.reader().U32(v);
    }
};

constexpr uint32_t kPing = 10;  // server call, a 32-bit number
constexpr uint32_t kPong = 11;  // client call, a 32-bit number

class Probe : public NetworkBehaviour {
public:
    // The 4 is the capacity; the case list_count_past_capacity sends a count of 5 to exceed it, so
    // change the two together.
    NetworkList<Rec> list{4};
    std::vector<std::string> got;  // "ping 7 from 1", "pong 3", list changes

    std::string GetTypeName() const override { return "Probe"; }
    void InitializeVariables() override { RegisterVariable("list", list); }
    void InitializeRpcs() override {
        // Builds the handler for either call. The captured pointer is to a string literal, so it
        // stays valid as long as the registered handler.
        auto number = [this](const char* what) {
            return [this, what](Reader& r, uint64_t sender) {
                uint32_t n = 0;
                // The payload must be exactly one 32-bit number. Two bytes fail in U32, five leave
                // one over and fail in End, and false makes the manager count the frame as
                // refused.
                if (!r.U32(n) || !r.End()) return false;
                got.push_back(std::string(what) + " " + std::to_string(n) + " from " +
                              std::to_string(sender));
                return true;
            };
        };
        RegisterRpc(kPing, "PingServerRpc", RpcKind::Server, number("ping"));
        RegisterRpc(kPong, "PongClientRpc", RpcKind::Client, number("pong"));
        // The line holds the change's type and the count after it: "list 2 2" is a full copy that
        // left two elements, "list 1 2" a Set in a list of two.
        list.OnListChanged = [this](const NetworkList<Rec>::ChangeEvent& e) {
            got.push_back("list " + std::to_string(static_cast<int>(e.type)) + " " +
                          std::to_string(list.Count()));
        };
    }
    void Ping(uint32_t n) {
        Writer w;
        w.U32(n);
        SendServerRpc(kPing, w);
    }
    void Pong(uint32_t n) {
        Writer w;
        w.U32(n);
        SendClientRpc(kPong, w);
    }
};

// The pointers are borrowed from the game objects created in Make; a Peer deletes nothing.
struct Peer {
    NetworkManager* manager = nullptr;
    Probe* probe = nullptr;
    std::vector<std::string> events;
};

class Loopback : public ::testing::Test {
protected:
    engine::HeadlessRunner runner;
    Peer host, client;

    void SetUp() override {
        Make(host, "Host");
        Make(client, "Client");
        // Port 0 lets the system choose a free one, so the client can be given its port only after
        // StartHost, from BoundPort.
        host.manager->transport().SetConnectionData("127.0.0.1", 0);
        // Short limits, so that a lost peer is noticed within the two seconds that Until waits.
        host.manager->transport().timeoutMinimumMs = 200;
        host.manager->transport().timeoutMaximumMs = 1000;
    }
    // Also runs after tests that never started one or both managers, so Shutdown has to accept a
    // manager that is not listening.
    void TearDown() override {
        host.manager->Shutdown();
        client.manager->Shutdown();
    }
    void Make(Peer& p, const std::string& name) {
        auto* go = engine::GameObject::Create(name + "Net");
        p.manager = go->AddComponent<NetworkManager>();
        auto* obj = engine::GameObject::Create(name + "Probe");
        auto* no = obj->AddComponent<NetworkObject>();
        // The same id on both sides makes the two probes one networked object. The frames built by
        // hand below address it as 5.
        no->sceneObjectId = 5;
        // Two managers live in this process, so each object is told which one it belongs to.
        no->SetManager(p.manager);
        p.probe = obj->AddComponent<Probe>();
        // Points at the fixture's host or client, which outlives the Shutdown calls in TearDown,
        // so a callback raised there still has somewhere to write.
        Peer* self = &p;
        p.manager->OnClientConnectedCallback.push_back(
            [self](uint64_t id) { self->events.push_back("connected " + std::to_string(id)); });
        p.manager->OnClientDisconnectCallback.push_back(
            [self](uint64_t id) { self->events.push_back("disconnected " + std::to_string(id)); });
        // Registered with both managers, because the peer makes its copy of a spawned object from
        // its own template.
        p.manager->RegisterTemplate(engine::Prefab("Token", [](engine::Transform* parent) {
            auto* go = engine::GameObject::Create("Token", parent);
            go->AddComponent<NetworkObject>();
            go->AddComponent<Probe>();
            return go;
        }));
    }
    // Frames (each services both managers) until `done`, for at most two seconds of real time.
    template <class F>
    bool Until(F done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // The condition is tested before the first frame and again before the time limit, so one
        // that already holds costs no frame, and one met in the last frame still counts.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            runner.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    static bool Has(const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    }
    // The host starts first, since the port is unknown before. The host is client 0 itself, so the
    // first peer to join gets id 1, and the wait ends when the client has heard so.
    void Connect() {
        ASSERT_TRUE(host.manager->StartHost());
        client.manager->transport().SetConnectionData("127.0.0.1", host.manager->BoundPort());
        ASSERT_TRUE(client.manager->StartClient());
        ASSERT_TRUE(Until([&] { return Has(client.events, "connected 1"); }));
    }
};

// Without StartHost even the host's own calls, which otherwise run before the send returns, are
// dropped.
TEST_F(Loopback, NothingRunsWhileNotListening) {
    host.probe->Ping(1);
    host.probe->Pong(2);
    EXPECT_TRUE(host.probe->got.empty());
}

TEST_F(Loopback, CallsRunWhereTheirRulesSay) {
    Connect();
    EXPECT_EQ(host.events, (std::vector<std::string>{"connected 0", "connected 1"}));
    EXPECT_EQ(host.manager->ConnectedClientsIds(), (std::vector<uint64_t>{0, 1}));
    EXPECT_EQ(client.manager->LocalClientId(), 1u);

    // On the host both kinds run before the send returns.
    host.probe->Ping(1);
    EXPECT_EQ(host.probe->got, (std::vector<std::string>{"ping 1 from 0"}));
    host.probe->Pong(2);
    EXPECT_EQ(host.probe->got.back(), "pong 2 from 0");
    ASSERT_TRUE(Until([&] { return Has(client.probe->got, "pong 2 from 0"); }));

    // A client's client call does nothing anywhere; its server call runs on the host as sender 1.
    client.probe->Pong(3);
    client.probe->Ping(4);
    // Checked straight after the send: a client does not run its own server call locally.
    EXPECT_FALSE(Has(client.probe->got, "ping 4 from 1"));
    ASSERT_TRUE(Until([&] { return Has(host.probe->got, "ping 4 from 1"); }));
    // The pong was sent before the ping, so the wait for ping 4 has given it time to show up if it
    // had been sent on.
    EXPECT_FALSE(Has(host.probe->got, "pong 3 from 0"));
    EXPECT_FALSE(Has(client.probe->got, "pong 3 from 0"));
}

TEST_F(Loopback, TheListReachesAJoiningPeerWholeThenChangeByChange) {
    ASSERT_TRUE(host.manager->StartHost());
    // Both elements are added before the client starts, so it can learn of them only through the
    // full copy.
    ASSERT_TRUE(host.probe->list.Add({7}));
    ASSERT_TRUE(host.probe->list.Add({8}));
    client.manager->transport().SetConnectionData("127.0.0.1", host.manager->BoundPort());
    ASSERT_TRUE(client.manager->StartClient());
    ASSERT_TRUE(Until([&] { return Has(client.events, "connected 1"); }));
    // Checked without another wait: the full copy has to be applied by the time the client reports
    // that it is connected.
    ASSERT_EQ(client.probe->list.Count(), 2);
    EXPECT_EQ(client.probe->list[1].v, 8u);
    EXPECT_TRUE(Has(client.probe->got, "list 2 2"));  // the full copy raised the change callback

    ASSERT_TRUE(host.probe->list.Set(0, {70}));
    ASSERT_TRUE(host.probe->list.Add({9}));
    ASSERT_TRUE(Until([&] { return client.probe->list.Count() == 3; }));
    EXPECT_EQ(client.probe->list[0].v, 70u);
    // The count is still 2 because the Set was sent before the Add; the client applies the changes
    // one by one in the host's order.
    EXPECT_TRUE(Has(client.probe->got, "list 1 2"));

    EXPECT_FALSE(client.probe->list.Add({1}));  // only the host writes
    EXPECT_EQ(client.probe->list.Count(), 3);
}

TEST_F(Loopback, SpawnedObjectsAreMadeFromTheirTemplateOnThePeer) {
    Connect();
    NetworkObject* token = host.manager->InstantiateTemplate("Token");
    ASSERT_NE(token, nullptr);
    // Renamed before Spawn, so that the object already has this name when it is announced to the
    // peer.
    token->gameObject()->SetName("Token_1_abc");
    EXPECT_TRUE(token->Spawn());
    EXPECT_FALSE(token->Spawn());  // once only
    ASSERT_TRUE(Until([&] {
        return engine::GameObject::Find("Token_1_abc") &&
               client.manager->FindObject(token->NetworkObjectId());
    }));
    auto* copy = client.manager->FindObject(token->NetworkObjectId());
    ASSERT_NE(copy, nullptr);
    // Both sides share one process, so this makes sure that the client's manager found an object
    // of its own and not the host's.
    EXPECT_NE(copy, token);

    // Its calls reach the copy like a scene object's.
    token->GetComponent<Probe>()->Pong(5);
    ASSERT_TRUE(Until([&] { return Has(copy->GetComponent<Probe>()->got, "pong 5 from 0"); }));

    EXPECT_EQ(client.manager->InstantiateTemplate("NoSuchTemplate"), nullptr);
}

// One malformed frame and the name its test carries; the name may hold only letters, digits and
// underscores.
struct BadFrame {
    const char* name;
    Bytes bytes;
};
void PrintTo(const BadFrame& c, std::ostream* os) {
    *os << c.name;
}

Bytes CallFor(uint64_t object, uint8_t behaviour, uint32_t id, Bytes payload) {
    return EncodeCall(object, behaviour, id, payload);
}

// Builds a list frame for the probes' object, 5. The number is a count in a full copy and an index
// in a Set. The element bytes are appended as given and not checked against it, so a case can
// claim more than it carries.
Bytes ListFor(FrameType type, uint32_t indexOrCount, Bytes elements) {
    Writer w;
    BeginList(w, type, 5, 0, 0, indexOrCount);
    w.Raw(elements);
    return w.Take();
}

class RefusedAtTheClient : public Loopback, public ::testing::WithParamInterface<BadFrame> {};

TEST_P(RefusedAtTheClient, WithOneLogLineAndNothingChanged) {
    Connect();
    engine::LogCapture log;
    // Taken after Connect, so that only the injected frame is measured.
    int before = client.manager->RefusedFrames();
    // Handed in as if sent by client 0, the host. It is handled before the call returns, so no
    // frame has to run before the checks.
    client.manager->InjectFrame(0, GetParam().bytes);
    EXPECT_EQ(client.manager->RefusedFrames(), before + 1);
    EXPECT_EQ(log.CountContaining("NetworkManager: refused a frame from client 0"), 1);
    // The full copy sent on joining may have left a list line, so an empty got is not required; a
    // ping or pong as the last line would mean that the bad call ran.
    EXPECT_TRUE(client.probe->got.empty() || client.probe->got.back().rfind("list", 0) == 0);
    EXPECT_EQ(client.probe->list.Count(), 0);
}

// Each case aims at a single fault and keeps the rest in order. The count of 5 comes with 20
// bytes, enough for five 4-byte elements, so only the capacity of 4 is exceeded. The count of 2
// fits the capacity but brings one element's 4 bytes. A Set at 3 meets an empty list. The calls
// with a wrong object, behaviour or id carry a complete number, so the payload is not what gets
// them refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedAtTheClient,
    ::testing::Values(BadFrame{"unknown_call_id", CallFor(5, 0, 999, {1, 0, 0, 0})},
                      BadFrame{"unknown_object", CallFor(77, 0, kPong, {1, 0, 0, 0})},
                      BadFrame{"unknown_behaviour", CallFor(5, 3, kPong, {1, 0, 0, 0})},
                      BadFrame{"server_call_at_a_client", CallFor(5, 0, kPing, {1, 0, 0, 0})},
                      BadFrame{"short_payload", CallFor(5, 0, kPong, {1, 0})},
                      BadFrame{"long_payload", CallFor(5, 0, kPong, {1, 0, 0, 0, 9})},
                      BadFrame{"list_count_past_capacity", ListFor(FrameType::ListFull, 5, Bytes(20, 0))},
                      BadFrame{"list_count_past_the_end", ListFor(FrameType::ListFull, 2, {1, 0, 0, 0})},
                      BadFrame{"list_truncated_element", ListFor(FrameType::ListAdd, 0, {1, 0})},
                      BadFrame{"list_set_past_the_end", ListFor(FrameType::ListSet, 3, {1, 0, 0, 0})},
                      BadFrame{"unknown_template", EncodeSpawn({99, 12345, "x"})},
                      BadFrame{"second_welcome_type_from_nowhere", {0x07}},
                      BadFrame{"garbage", {0xEE, 0xFF}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Loopback, APeerThatKeepsSendingGarbageIsDisconnected) {
    Connect();
    // Injected at the host as coming from client 1, so the refusals count against that peer and
    // reach the limit exactly.
    for (int i = 0; i < NetworkManager::kMaxRefusedFrames; ++i) host.manager->InjectFrame(1, Bytes{0xEE});
    ASSERT_TRUE(Until([&] { return Has(client.events, "disconnected 1"); }));
    ASSERT_TRUE(Until([&] { return Has(host.events, "disconnected 1"); }));
    // The host's own id 0 stays: dropping a peer does not stop the host.
    EXPECT_EQ(host.manager->ConnectedClientsIds(), (std::vector<uint64_t>{0}));
    EXPECT_FALSE(client.manager->IsListening());
}

TEST_F(Loopback, AClientWithNoHostReportsATransportFailure) {
    bool failed = false;
    client.manager->OnTransportFailure.push_back([&] { failed = true; });
    client.manager->transport().SetConnectionData("127.0.0.1", 9);  // nobody listens there
    // Connecting gives up after 300 ms, well inside the two seconds of Until, so the test does not
    // fail merely for waiting too briefly.
    client.manager->transport().connectTimeoutMs = 300;
    client.manager->transport().timeoutMinimumMs = 100;
    ASSERT_TRUE(client.manager->StartClient());
    EXPECT_TRUE(Until([&] { return failed; }));
    EXPECT_FALSE(client.manager->IsListening());
}

// A behaviour finds its object's NetworkObject however late it comes, and lets go of one destroyed.
TEST(NetworkObjectLookup, FollowsTheObjectsComponentsAsTheyComeAndGo) {
    engine::HeadlessRunner run;
    auto* go = engine::GameObject::Create("Lone");
    auto* probe = go->AddComponent<Probe>();
    EXPECT_EQ(probe->networkObject(), nullptr);
    // A frame passes with no NetworkObject present, so a probe that remembered its first failed
    // lookup would miss the one added next.
    run.Frame();
    EXPECT_EQ(probe->networkObject(), nullptr);
    auto* first = go->AddComponent<NetworkObject>();
    EXPECT_EQ(probe->networkObject(), first);
    engine::Object::Destroy(first);
    // Destroy takes effect as the frame runs, so the lookup is checked only after one.
    run.Frame();
    EXPECT_EQ(probe->networkObject(), nullptr);
    auto* second = go->AddComponent<NetworkObject>();
    EXPECT_EQ(probe->networkObject(), second);
    engine::Engine::Reset();
}

}  // namespace
