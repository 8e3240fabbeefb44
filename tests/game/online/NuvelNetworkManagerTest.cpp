// The lobby and relay connection manager in the game scene, with stand-ins for the lobby and relay
// services (each answers at once, or fails, as a case asks) and a real signed-in player: every row
// of what the callers' actions see, the heartbeat on real time, the deletions at quit, the seven
// callbacks' lines.
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/Time.h"
#include "game/online/NuvelNetworkManager.h"
#include "platform/cloud/Authentication.h"
#include "platform/cloud/CloudServices.h"
#include "platform/cloud/CloudTestSupport.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/RelayService.h"
#include "tests/scenarios/GameSceneFixture.h"

namespace tallowen::test {
namespace {

using namespace platform::net;

// Drives the lobby and relay manager through creating, quick joining, leaving, pinging and
// quitting, and compares what it asked of the services, what it logged and which callback it
// called. The fakes write each request down as a line of text before they answer, so a refused
// request shows up too. The fixture installs them before the scene is launched, and its Create and
// Join helpers each run one frame before the counters are read. Failures are chosen by setting
// flags on the fakes before the call.
template <class T>
engine::Task<T> Fail(std::exception_ptr e) {
    engine::TaskSource<T> s;
    s.SetException(e);
    return s.task();
}
// The result is set before the task is handed out, so whoever awaits it finds it already finished.
template <class T>
engine::Task<T> Done(T v) {
    engine::TaskSource<T> s;
    s.SetResult(std::move(v));
    return s.task();
}
// A separate overload for tasks without a value: with no argument, the template above has nothing
// to deduce T from.
engine::Task<> Done() {
    engine::TaskSource<void> s;
    s.SetResult();
    return s.task();
}

// Made lobbies are numbered from the made counter, L1, L2 and so on, while the one that quick join
// finds is J1, so a call line tells which kind of lobby it concerns.
struct FakeLobbies : LobbyService {
    std::string hostId;  // the host of the lobbies this service makes
    // Set by a test before the call it concerns. createFails also makes QueryLobbiesAsync fail.
    bool createFails = false, quickJoinFails = false, removeFails = false, noJoinCode = false;
    std::vector<std::string> calls;  // "create lobbyName 2 RelayJoinCode=CODE42(member)", "ping L1", ...
    int made = 0;

    engine::Task<LobbyRecord> CreateLobbyAsync(std::string name, int max, CreateLobbyOptions o) override {
        std::string entry;
        for (auto& [k, d] : o.data)
            entry +=
                " " + k + "=" + d.value + (d.visibility == DataObject::Visibility::Member ? "(member)" : "");
        calls.push_back("create " + name + " " + std::to_string(max) + entry +
                        (o.isPrivate ? " private-set" : ""));
        // Checked after the request is recorded but before made is raised, so a failed creation is
        // listed yet uses up no id.
        if (createFails)
            return Fail<LobbyRecord>(
                std::make_exception_ptr(LobbyServiceException(500, "lobby create: down")));
        LobbyRecord l;
        l.id = "L" + std::to_string(++made);
        l.name = name;
        l.lobbyCode = "LCODE" + std::to_string(made);
        // The fixture sets this to the signed-in player's id, which makes the lobby one that this
        // device hosts.
        l.hostId = hostId;
        l.data = o.data;
        return Done(l);
    }
    engine::Task<LobbyRecord> QuickJoinLobbyAsync() override {
        calls.push_back("quickjoin");
        if (quickJoinFails)
            return Fail<LobbyRecord>(std::make_exception_ptr(
                LobbyServiceException(404, "lobby quick-join: no open lobby to join")));
        LobbyRecord l;
        l.id = "J1";
        l.name = "lobbyName";
        // Differs from the signed-in player, so a joined lobby belongs to another device and must
        // not be pinged from here.
        l.hostId = "someone-else";
        // With noJoinCode the entry is absent from the data altogether, not present with an empty
        // value.
        if (!noJoinCode) l.data["RelayJoinCode"] = {DataObject::Visibility::Member, "CODE42"};
        return Done(l);
    }
    engine::Task<> RemovePlayerAsync(std::string lobby, std::string player) override {
        calls.push_back("remove " + lobby + " " + player);
        if (removeFails)
            return Fail<void>(
                std::make_exception_ptr(LobbyServiceException(404, "lobby remove player: gone")));
        return Done();
    }
    engine::Task<> DeleteLobbyAsync(std::string lobby) override {
        calls.push_back("delete " + lobby);
        return Done();
    }
    engine::Task<> SendHeartbeatPingAsync(std::string lobby) override {
        calls.push_back("ping " + lobby);
        return Done();
    }
    engine::Task<std::vector<LobbyRecord>> QueryLobbiesAsync(std::vector<QueryFilter> f) override {
        // Only the first filter is written down, as field, operator and value.
        calls.push_back("query " +
                        (f.empty() ? std::string() : f[0].field + " " + f[0].op + " " + f[0].value));
        if (createFails)
            return Fail<std::vector<LobbyRecord>>(
                std::make_exception_ptr(LobbyServiceException(500, "down")));
        return Done(std::vector<LobbyRecord>(1));
    }
    // Counts the calls that start with prefix: "ping" takes in the pings of every lobby, "ping L1"
    // those of the first one made.
    int Count(const std::string& prefix) const {
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](auto& c) { return c.rfind(prefix, 0) == 0; }));
    }
};

// Holds one outcome at a time, so a test fails exactly one step and the steps before it still
// answer normally.
struct FakeRelays : RelayService {
    enum Outcome { Works, AllocationFails, CodeFails, EmptyCode, JoinFails } outcome = Works;
    std::vector<std::string> calls;
    // The host's allocation and the guest's are both filled from this one.
    Allocation Grant() const {
        Allocation a;
        a.allocationId = std::string(32, 'a');
        a.endpointHost = "127.0.0.1";
        a.endpointPort = 9;
        a.bindKey.assign(32, 1);
        a.key.assign(32, 2);
        return a;
    }
    engine::Task<Allocation> CreateAllocationAsync(int max, std::optional<std::string> region) override {
        calls.push_back("allocate " + std::to_string(max) + (region ? " " + *region : " no-region"));
        if (outcome == AllocationFails)
            return Fail<Allocation>(
                std::make_exception_ptr(RelayServiceException(503, "relay allocation: full")));
        return Done(Grant());
    }
    engine::Task<std::string> GetJoinCodeAsync(std::string) override {
        calls.push_back("joincode");
        if (outcome == CodeFails)
            return Fail<std::string>(
                std::make_exception_ptr(RelayServiceException(404, "relay join code: gone")));
        // An empty code is an ordinary answer, not an exception, so the manager has to notice it
        // by itself.
        return Done(std::string(outcome == EmptyCode ? "" : "CODE42"));
    }
    engine::Task<JoinAllocation> JoinAllocationAsync(std::string code) override {
        calls.push_back("join " + code);
        if (outcome == JoinFails)
            return Fail<JoinAllocation>(
                std::make_exception_ptr(RelayServiceException(404, "relay join: no such code")));
        JoinAllocation j;
        // Copies the shared allocation fields into the base part of the join answer; the slot is
        // its own and is set apart.
        static_cast<Allocation&>(j) = Grant();
        j.slot = 1;
        return Done(j);
    }
};

// Order matters in SetUp: the player signs in first, because the id is needed for the fake
// lobbies, then both fakes are installed, and only then is the scene launched and the manager
// fetched.
struct ConnectionManager : GameSceneFixture {
    void SetUp() override {
        GameSceneFixture::SetUp();
        server = platform::cloud::test::SignedInOnAServerOfItsOwn();
        ASSERT_TRUE(server->started()) << server->error();
        me = platform::cloud::Authentication::Instance().PlayerId();
        lobbies.hostId = me;
        SetLobbies(&lobbies);
        SetRelays(&relays);
        LaunchWelcomed();
        nnm = NuvelNetworkManager::Instance();
        net = NetworkManager::Singleton();
        ASSERT_TRUE(nnm && net);
        // Records the ids that the manager's own event passes on, not those of the network layer
        // underneath.
        nnm->OnClientConnected.Add([this](Object*, const uint64_t& id) { connected.push_back(id); });
    }
    void TearDown() override {
        // TearDown also runs when an ASSERT has stopped SetUp early, so net may still be null
        // here.
        if (net) net->Shutdown();
        // The service pointers lead to members of this fixture, so they are cleared before it is
        // destroyed.
        SetLobbies(nullptr);
        SetRelays(nullptr);
        Time::SetTimeScale(1);
        // The cloud services are shut down while the server they were signed in to still exists.
        platform::cloud::CloudServices::Shutdown();
        server.reset();
        platform::cloud::test::ForgetKeptFiles();
    }
    // Asks for a lobby with the privacy flag false and counts which of the two callbacks runs;
    // both counters can stay at zero.
    void Create() {
        nnm->CreateLobbyAsync(
            "lobbyName", false, [this] { ++succeeded; }, [this] { ++failed; });
        runner.Frame();
    }
    void Join() {
        nnm->QuickJoinLobby([this] { ++succeeded; }, [this] { ++failed; });
        runner.Frame();
    }
    // Compares whole lines, so a longer entry that merely contains the text does not count.
    static int Lines(const engine::LogCapture& log, const std::string& text) {
        int n = 0;
        for (auto& e : log.Entries())
            if (e.text == text) ++n;
        return n;
    }

    std::unique_ptr<services::test::ServerFixture> server;
    FakeLobbies lobbies;
    FakeRelays relays;
    std::string me;
    NuvelNetworkManager* nnm = nullptr;
    NetworkManager* net = nullptr;
    int succeeded = 0, failed = 0;
    std::vector<uint64_t> connected;
};

TEST_F(ConnectionManager, HostingMakesALobbyWithTheJoinCodeAndStartsTheHost) {
    engine::LogCapture log;
    Create();
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(failed, 0);
    // The join code has to exist before the lobby is made, because it is stored in the lobby's
    // data.
    EXPECT_EQ(relays.calls, (std::vector<std::string>{"allocate 1 no-region", "joincode"}));
    // At least one, not exactly one: other calls, such as a heartbeat, may follow the creation
    // within the same frame.
    ASSERT_GE(lobbies.calls.size(), 1u);
    EXPECT_EQ(lobbies.calls[0], "create lobbyName 2 RelayJoinCode=CODE42(member)");  // no privacy sent
    EXPECT_TRUE(net->IsHost());
    ASSERT_TRUE(net->transport().relay());
    EXPECT_EQ(net->transport().relay()->connectionType, "dtls");
    EXPECT_TRUE(log.Has("NuvelNetworkManager: CreateLobbyAsync Success name lobbyName code LCODE1"));
    EXPECT_TRUE(log.Has("NuvelNetworkManager: CODE42"));
    EXPECT_EQ(nnm->CreatedLobbyIds(), (std::deque<std::string>{"L1"}));
    EXPECT_EQ(connected, (std::vector<uint64_t>{0}));  // the host's own connection, raised again
}

// The first fields set up the failure; exceptions, line and the two callback counts are what must
// be seen afterwards.
struct CreateRow {
    const char* name;
    FakeRelays::Outcome relay;
    bool createFails, hostRefused;
    int exceptions;  // lines that are the service error itself
    const char* line;
    int succeeded, failed;
};
void PrintTo(const CreateRow& r, std::ostream* os) {
    *os << r.name;
}

class CreateFailures : public ConnectionManager, public ::testing::WithParamInterface<CreateRow> {};

TEST_P(CreateFailures, LogAndCallWhatTheRowSays) {
    const CreateRow& row = GetParam();
    relays.outcome = row.relay;
    lobbies.createFails = row.createFails;
    // Taking the host role here lets the relay and lobby steps succeed, so the manager's own start
    // is the only step that fails.
    if (row.hostRefused) {
        net->transport().SetConnectionData("127.0.0.1", 0);
        ASSERT_TRUE(net->StartHost());  // already running: the second start is refused
    }
    // Capturing begins after the setup, so lines written by the start above are left out.
    engine::LogCapture log;
    Create();
    EXPECT_EQ(Lines(log, row.line), 1);
    EXPECT_EQ(succeeded, row.succeeded);
    EXPECT_EQ(failed, row.failed);
    // Looks for the texts that the fakes put into their exceptions, and counts each log entry
    // once.
    int errors = 0;
    for (auto& e : log.Entries())
        if (e.text.find("relay allocation: full") != std::string::npos ||
            e.text.find("relay join code: gone") != std::string::npos ||
            e.text.find("lobby create: down") != std::string::npos)
            ++errors;
    EXPECT_EQ(errors, row.exceptions);
    // A refused host start does not undo the lobby. In that row the relay works and createFails is
    // false, so lobbyMade is true and one id is kept, although the failure callback ran.
    bool lobbyMade = !row.createFails && row.relay == FakeRelays::Works;
    EXPECT_EQ(nnm->joinedLobby().has_value(), lobbyMade);
    EXPECT_EQ(nnm->CreatedLobbyIds().size(), lobbyMade ? 1u : 0u);
}

// In the three relay rows neither callback is called; only the log line tells of the failure. The
// empty code comes without an exception, hence its 0. The failure callback runs once the lobby
// creation or the host start has failed.
INSTANTIATE_TEST_SUITE_P(
    Rows, CreateFailures,
    ::testing::Values(CreateRow{"AllocationFails", FakeRelays::AllocationFails, false, false, 1,
                                "NuvelNetworkManager: CreateLobbyAsync Could not get relayJoinCode", 0, 0},
                      CreateRow{"JoinCodeFails", FakeRelays::CodeFails, false, false, 1,
                                "NuvelNetworkManager: CreateLobbyAsync Could not get relayJoinCode", 0, 0},
                      CreateRow{"EmptyJoinCode", FakeRelays::EmptyCode, false, false, 0,
                                "NuvelNetworkManager: CreateLobbyAsync Could not get relayJoinCode", 0, 0},
                      CreateRow{"LobbyCreationFails", FakeRelays::Works, true, false, 1,
                                "NuvelNetworkManager: CreateLobbyAsync Failure", 0, 1},
                      CreateRow{"HostStartRefused", FakeRelays::Works, false, true, 0,
                                "NuvelNetworkManager: CreateLobbyAsync Failure", 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionManager, ARefusedHostStartKeepsTheLobbyAndItsPings) {
    net->transport().SetConnectionData("127.0.0.1", 0);
    ASSERT_TRUE(net->StartHost());
    Create();
    ASSERT_EQ(failed, 1);
    runner.Frame();
    // One ping over two frames, the one inside Create and the one above: the lobby stays alive
    // although hosting failed.
    EXPECT_EQ(lobbies.Count("ping L1"), 1);
}

TEST_F(ConnectionManager, QuickJoinJoinsTheRelayOfTheLobbyAndStartsTheClient) {
    engine::LogCapture log;
    Join();
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(relays.calls, (std::vector<std::string>{"join CODE42"}));
    EXPECT_TRUE(net->IsClient());
    EXPECT_FALSE(net->IsServer());
    EXPECT_TRUE(log.Has("NuvelNetworkManager: Trying to join CODE42"));
    EXPECT_TRUE(log.Has("NuvelNetworkManager: QuickJoinLobby Success"));
    // Another device hosts it: this one never pings.
    runner.Frames(3);
    EXPECT_EQ(lobbies.Count("ping"), 0);
}

// The flags choose the step that fails; the rest is the expected log text, the count of failure
// callbacks and whether the lobby is kept.
struct JoinRow {
    const char* name;
    bool quickJoinFails, relayFails, noCode;
    const char* line;  // a line written once
    int failed;
    bool member;  // the device stays a member of the lobby
};
void PrintTo(const JoinRow& r, std::ostream* os) {
    *os << r.name;
}

class JoinFailures : public ConnectionManager, public ::testing::WithParamInterface<JoinRow> {};

TEST_P(JoinFailures, LogAndCallWhatTheRowSays) {
    const JoinRow& row = GetParam();
    lobbies.quickJoinFails = row.quickJoinFails;
    lobbies.noJoinCode = row.noCode;
    if (row.relayFails) relays.outcome = FakeRelays::JoinFails;
    engine::LogCapture log;
    Join();
    EXPECT_EQ(succeeded, 0);
    EXPECT_EQ(failed, row.failed);
    bool found = false;
    // A substring search, because in two of the rows the expected text is only a part of the
    // logged line.
    for (auto& e : log.Entries()) found = found || e.text.find(row.line) != std::string::npos;
    EXPECT_TRUE(found) << row.line;
    EXPECT_EQ(nnm->joinedLobby().has_value(), row.member);
    EXPECT_FALSE(net->IsClient());
    // Even when the device stays a member after a failed relay step, it does not ask to be removed
    // from the lobby.
    EXPECT_EQ(lobbies.Count("remove"), 0);
}

// Only a failed quick join calls the failure callback. Once the lobby is joined, a missing code or
// a relay error is logged and neither callback runs, so the counts are 1, 0 and 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, JoinFailures,
    ::testing::Values(JoinRow{"NoLobbyToJoin", true, false, false,
                              "NuvelNetworkManager: QuickJoinLobby Failure", 1, false},
                      JoinRow{"RelayJoinFails", false, true, false, "relay join: no such code", 0, true},
                      JoinRow{"NoJoinCodeInTheLobby", false, false, true, "has no RelayJoinCode", 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionManager, CreatingWhileInALobbyLeavesTheOldOneWithoutWaiting) {
    Join();
    engine::LogCapture log;
    // The client started by Join has not been shut down, so this test looks at the lobby side
    // alone and asks nothing about the callbacks.
    Create();
    EXPECT_TRUE(log.Has("NuvelNetworkManager: Leaving lobby id J1 with name lobbyName"));
    EXPECT_TRUE(log.Has("NuvelNetworkManager: LeaveLobbyAsync J1"));
    // The device removes itself, by its own player id, from the lobby it had joined.
    EXPECT_EQ(lobbies.Count("remove J1 " + me), 1);
    ASSERT_TRUE(nnm->joinedLobby());
    EXPECT_EQ(nnm->joinedLobby()->id, "L1");
}

TEST_F(ConnectionManager, AFailedLeaveIsOnlyLogged) {
    lobbies.removeFails = true;
    engine::LogCapture log;
    // The id is passed in directly, so no lobby needs to be joined first. The exception must end
    // in the log and not reach this caller.
    nnm->LeaveLobbyAsync("J9");
    runner.Frame();
    EXPECT_TRUE(log.Has("NuvelNetworkManager: LeaveLobbyAsync J9"));
    bool logged = false;
    for (auto& e : log.Entries())
        logged = logged || e.text.find("lobby remove player: gone") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(ConnectionManager, HeartbeatEveryFifteenSecondsOfRealTimeWithTheGameStopped) {
    Time::SetTimeScale(0);
    // 0.25 s per frame makes 60 frames fill the 15 seconds exactly, while the game's own clock
    // stands still.
    runner.SetFrameSeconds(0.25);
    Create();
    runner.Frame();
    EXPECT_EQ(lobbies.Count("ping L1"), 1) << "the first frame after the lobby is made";
    runner.Frames(59);  // 14.75 s
    EXPECT_EQ(lobbies.Count("ping L1"), 1);
    // 59 + 2 frames make 15.25 s since the first ping: the timer fills on frame 60 and the ping
    // goes out on frame 61.
    runner.Frames(2);  // past 15 s: the frame after the timer ran out
    EXPECT_EQ(lobbies.Count("ping L1"), 2);
    // A whole further cycle, 60 frames to fill the timer and one to send, which shows that the
    // timer starts again after each ping.
    runner.Frames(61);
    EXPECT_EQ(lobbies.Count("ping L1"), 3);
}

TEST_F(ConnectionManager, QuitDeletesEveryLobbyMadeOldestFirst) {
    Create();
    // Stops the first host, since a host start is refused while one is already running.
    net->Shutdown();
    Create();
    // Making the second lobby does not take the first off the list; both wait there to be deleted
    // at quit.
    ASSERT_EQ(nnm->CreatedLobbyIds(), (std::deque<std::string>{"L1", "L2"}));
    // Forgets the creation and any leaving or pinging, so the comparison below sees the deletions
    // alone.
    lobbies.calls.clear();
    nnm->OnApplicationQuit();
    EXPECT_EQ(lobbies.calls, (std::vector<std::string>{"delete L1", "delete L2"}));
    EXPECT_TRUE(nnm->CreatedLobbyIds().empty());
}

TEST_F(ConnectionManager, ListLobbiesAsksForFreeSlots) {
    auto found = nnm->ListLobbiesForTest();
    EXPECT_TRUE(platform::cloud::test::Await(std::move(found)));
    EXPECT_EQ(lobbies.calls.back(), "query AvailableSlots GT 0");
    // The fake uses the same flag for queries, so this second listing meets a service exception
    // and Await has to report false.
    lobbies.createFails = true;
    EXPECT_FALSE(platform::cloud::test::Await(nnm->ListLobbiesForTest()));
}

TEST_F(ConnectionManager, CallbacksWriteTheirLinesAndAnEventWithoutSubscribersIsNotRaised) {
    engine::LogCapture log;
    // The fixture subscribes to the connected event only, so this call has to write its line and
    // pass over the event that nobody listens to.
    nnm->NetworkManager_OnClientDisconnectCallback(4);  // no subscriber
    nnm->NetworkManager_OnClientStopped(true);
    nnm->NetworkManager_OnServerStopped(false);
    nnm->NetworkManager_OnTransportFailure();
    EXPECT_TRUE(log.Has("NuvelNetworkManager: NetworkManager_OnClientDisconnectCallback 4"));
    // No host or client is started in this test, and the id is printed as 0. The flag given to the
    // two stopped callbacks does not appear in their lines.
    EXPECT_TRUE(log.Has("NuvelNetworkManager: NetworkManager_OnClientStopped LocalClientId 0"));
    EXPECT_TRUE(log.Has("NuvelNetworkManager: NetworkManager_OnServerStopped LocalClientId 0"));
    EXPECT_TRUE(log.Has("NuvelNetworkManager: NetworkManager_OnTransportFailure LocalClientId 0"));
    // Holds although this test has neither made nor joined a lobby.
    EXPECT_TRUE(nnm->HasLobbyEventCallbacks());
}

}  // namespace
}  // namespace tallowen::test
