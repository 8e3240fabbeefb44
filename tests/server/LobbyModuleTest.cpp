// Lobbies over real HTTP: the host's road, quick-join's choice, who may do what, member-only data,
// heartbeat expiry and the bad-input answers.
#include <gtest/gtest.h>

#include <thread>

#include "server/LobbyModule.h"
#include "server/ServerFixture.h"

namespace services::test {
namespace {

namespace http = boost::beast::http;

struct Player {
    std::string id, token;
};

// Each test gets its own server and HTTP client, so lobbies and players from one test cannot show
// up in the counts of another.
class LobbyTest : public ::testing::Test {
protected:
    // Static because it runs while the fixture member is being initialized. The 300 ms timeout
    // holds for every test here, and most of them send no heartbeat, so a long pause added between
    // creating a lobby and checking it can make the lobby vanish.
    static ServerOptions Options() {
        auto o = ServerFixture::TestOptions();
        o.lobbyHeartbeatTimeout = std::chrono::milliseconds(300);
        return o;
    }
    void SetUp() override { ASSERT_TRUE(fixture.started()) << fixture.error(); }
    // A failed sign-in gives empty strings instead of throwing, and the trouble then shows as a
    // refused request later in the test.
    Player NewPlayer() {
        auto j = client.Post("/auth/v1/anonymous", "").json();
        return {j.value("playerId", ""), j.value("sessionToken", "")};
    }
    HttpReply Create(const Player& p, const Json& body) {
        return client.Post("/lobby/v1/lobbies", body.dump(), p.token);
    }
    // Two places with the host in one of them leave a single free slot, so one quick-join fills
    // the lobby. RelayJoinCode is marked for members, while Mode names no visibility and is
    // readable by outsiders. EXPECT is used because a gtest ASSERT cannot stand in a function that
    // returns a value.
    Json CreateOk(const Player& p, bool isPrivate = false) {
        auto r = Create(p, {{"name", "lobbyName"},
                            {"maxPlayers", 2},
                            {"isPrivate", isPrivate},
                            {"data",
                             {{"RelayJoinCode", {{"value", "ABC234"}, {"visibility", "member"}}},
                              {"Mode", {{"value", "duel"}}}}}});
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json();
    }
    HttpReply QuickJoin(const Player& p) { return client.Post("/lobby/v1/quickjoin", "{}", p.token); }
    HttpReply Del(const std::string& target, const Player& p) {
        return client.Send(http::verb::delete_, target, {}, {{"Authorization", "Bearer " + p.token}});
    }
    HttpReply Query(const Player& p, const Json& body) {
        return client.Post("/lobby/v1/query", body.dump(), p.token);
    }

    // Declared before the client, which needs the port of the running server, and destroyed after
    // it.
    ServerFixture fixture{Options()};
    HttpClient client{fixture.port()};
};

TEST(ShortCode, UsesSixCharactersWithoutLookAlikes) {
    // Codes are generated afresh on each pass, so many draws are needed to give a forbidden
    // character a fair chance to appear.
    for (int i = 0; i < 200; ++i) {
        auto code = NewShortCode();
        ASSERT_TRUE(LooksLikeShortCode(code)) << code;
        EXPECT_EQ(code.find_first_of("IL01O"), std::string::npos);
    }
    // The first is one character short; the second has the right length but contains a 0.
    EXPECT_FALSE(LooksLikeShortCode("ABC23"));
    EXPECT_FALSE(LooksLikeShortCode("ABCD0E"));
}

TEST_F(LobbyTest, HostCreatesAndAnotherPlayerQuickJoinsTheOldestOpenLobby) {
    Player a = NewPlayer(), b = NewPlayer(), c = NewPlayer(), d = NewPlayer();
    // Creation order matters: a's lobby is the oldest, b's is private and d's is the newest, so
    // the two quick-joins below can tell age and privacy apart.
    Json first = CreateOk(a);
    EXPECT_EQ(first["hostId"], a.id);
    EXPECT_TRUE(LooksLikeShortCode(first.value("lobbyCode", "")));
    EXPECT_EQ(first["availableSlots"], 1);
    EXPECT_EQ(first["data"]["RelayJoinCode"]["value"], "ABC234");
    CreateOk(b, /*isPrivate=*/true);
    Json newer = CreateOk(d);

    auto joined = QuickJoin(c);
    ASSERT_EQ(joined.status, 200) << joined.body;
    EXPECT_EQ(joined.json()["id"], first["id"]);
    EXPECT_EQ(joined.json()["data"]["RelayJoinCode"]["value"], "ABC234");  // members see it
    // The host and c now hold both places, 2 - 2 = 0, which takes this lobby out of the next
    // quick-join.
    EXPECT_EQ(joined.json()["availableSlots"], 0);

    // The first lobby is full and the second private: the next player gets the newest one; after
    // that nothing is open (d does not join its own lobby).
    EXPECT_EQ(QuickJoin(NewPlayer()).json()["id"], newer["id"]);
    auto none = QuickJoin(d);
    EXPECT_EQ(none.status, 404);
    EXPECT_EQ(none.json()["error"], "no open lobby to join");
}

TEST_F(LobbyTest, MemberOnlyDataIsNeverShownToOthers) {
    Player host = NewPlayer(), outsider = NewPlayer();
    CreateOk(host);
    auto r = Query(outsider, Json::object());
    ASSERT_EQ(r.status, 200) << r.body;
    ASSERT_EQ(r.json()["results"].size(), 1u);
    EXPECT_FALSE(r.json()["results"][0]["data"].contains("RelayJoinCode"));
    EXPECT_EQ(r.json()["results"][0]["data"]["Mode"]["value"], "duel");
    // Searching the raw body also catches the code if it leaks under some other key.
    EXPECT_EQ(r.body.find("ABC234"), std::string::npos);
}

TEST_F(LobbyTest, QueryFiltersOnAvailableSlots) {
    Player a = NewPlayer(), b = NewPlayer(), c = NewPlayer();
    CreateOk(a);
    Json open = CreateOk(b);
    QuickJoin(c);  // fills a's lobby
    // The nested braces build an array with one filter object. The number travels as text, and a
    // non-numeric text is refused in BadQueriesAndIdsAreRefused. The full lobby has 0 free slots
    // and fails 0 > 0, while b's has 1 and stays.
    auto r = Query(c, {{"filters", {{{"field", "AvailableSlots"}, {"op", "GT"}, {"value", "0"}}}}});
    ASSERT_EQ(r.status, 200) << r.body;
    ASSERT_EQ(r.json()["results"].size(), 1u);
    EXPECT_EQ(r.json()["results"][0]["id"], open["id"]);
}

TEST_F(LobbyTest, OnlyTheHostPingsAndDeletesAndPlayersLeave) {
    Player host = NewPlayer(), guest = NewPlayer();
    std::string id = CreateOk(host)["id"];
    ASSERT_EQ(QuickJoin(guest).status, 200);
    std::string base = "/lobby/v1/lobbies/" + id;
    // The steps depend on each other: the guest must still be a member for the 403 answers to show
    // that membership is not enough, and the lobby must exist until the host deletes it.
    EXPECT_EQ(client.Post(base + "/heartbeat", "", guest.token).status, 403);
    EXPECT_EQ(client.Post(base + "/heartbeat", "", host.token).status, 200);
    EXPECT_EQ(Del(base, guest).status, 403);
    EXPECT_EQ(Del(base + "/players/" + host.id, guest).status, 403);
    EXPECT_EQ(Del(base + "/players/" + guest.id, guest).status, 200);
    // Leaving a second time finds no such member and gives 404, not another success.
    EXPECT_EQ(Del(base + "/players/" + guest.id, guest).status, 404);
    EXPECT_EQ(Del(base, host).status, 200);
    EXPECT_EQ(client.Post(base + "/heartbeat", "", host.token).status, 404);
}

TEST_F(LobbyTest, TheHostLeavingClosesTheLobby) {
    Player host = NewPlayer();
    std::string id = CreateOk(host)["id"];
    EXPECT_EQ(Del("/lobby/v1/lobbies/" + id + "/players/" + host.id, host).status, 200);
    // The lobby had a free slot, so a 404 here means it was closed and not just left without its
    // host.
    EXPECT_EQ(QuickJoin(NewPlayer()).status, 404);
}

TEST_F(LobbyTest, ALobbyWithoutHeartbeatIsClosed) {
    Player host = NewPlayer(), kept = NewPlayer();
    CreateOk(host);
    std::string keptId = CreateOk(kept)["id"];
    for (int i = 0; i < 8; ++i) {  // 800 ms: the unpinged lobby (300 ms timeout) is long gone
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // A ping about every 100 ms stays well inside the 300 ms timeout. The ASSERT ends the loop
        // at the first miss, since the later checks need this lobby alive.
        ASSERT_EQ(client.Post("/lobby/v1/lobbies/" + keptId + "/heartbeat", "", kept.token).status, 200);
    }
    auto r = Query(NewPlayer(), Json::object());
    ASSERT_EQ(r.json()["results"].size(), 1u);
    EXPECT_EQ(r.json()["results"][0]["id"], keptId);
    // The log line ties the disappearance to the missing heartbeat and not to some other removal.
    EXPECT_TRUE(fixture.LogContains("no heartbeat"));
}

TEST_F(LobbyTest, NeedsASession) {
    EXPECT_EQ(client.Post("/lobby/v1/quickjoin", "{}").status, 401);
    // The body is valid, so the unknown token is the only reason left for the refusal.
    EXPECT_EQ(client.Post("/lobby/v1/lobbies", R"({"name":"x","maxPlayers":2})", "bogus").status, 401);
}

struct BadCreate {
    const char* name;
    const char* body;
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of BadCreate.
// It makes failures show the case name.
void PrintTo(const BadCreate& c, std::ostream* os) {
    *os << c.name;
}

// LobbyTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LobbyBadInput : public LobbyTest, public ::testing::WithParamInterface<BadCreate> {};

TEST_P(LobbyBadInput, IsRefusedWithAReason) {
    Player p = NewPlayer();
    auto r = client.Post("/lobby/v1/lobbies", GetParam().body, p.token);
    EXPECT_EQ(r.status, 400) << r.body;
    EXPECT_FALSE(r.json().value("error", "").empty()) << r.body;
    // A refused request must leave no half-made lobby behind.
    EXPECT_EQ(Query(p, Json::object()).json()["results"].size(), 0u);
}

// Each case is meant to break one rule, so a new one should be valid in all other respects. The
// names become part of the test names and must be unique, using letters, digits or underscores
// only.
INSTANTIATE_TEST_SUITE_P(
    Lobby, LobbyBadInput,
    ::testing::Values(
        BadCreate{"NotJson", "{"}, BadCreate{"NotAnObject", "[1]"},
        BadCreate{"NoName", R"({"maxPlayers":2})"}, BadCreate{"EmptyName", R"({"name":"","maxPlayers":2})"},
        BadCreate{
            "NameTooLong",
            R"({"name":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","maxPlayers":2})"},
        BadCreate{"OnePlayer", R"({"name":"x","maxPlayers":1})"},
        BadCreate{"TooManyPlayers", R"({"name":"x","maxPlayers":101})"},
        BadCreate{"PlayersAsText", R"({"name":"x","maxPlayers":"2"})"},
        BadCreate{"PrivateAsNumber", R"({"name":"x","maxPlayers":2,"isPrivate":1})"},
        BadCreate{"DataNotObject", R"({"name":"x","maxPlayers":2,"data":[]})"},
        BadCreate{"ValueNotText", R"({"name":"x","maxPlayers":2,"data":{"k":{"value":3}}})"},
        BadCreate{"UnknownVisibility",
                  R"({"name":"x","maxPlayers":2,"data":{"k":{"value":"v","visibility":"all"}}})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LobbyTest, BadQueriesAndIdsAreRefused) {
    Player p = NewPlayer();
    // These three queries each spoil one part of the filter that QueryFiltersOnAvailableSlots
    // uses: the field, the operator, then the value.
    EXPECT_EQ(Query(p, {{"filters", {{{"field", "Name"}, {"op", "GT"}, {"value", "0"}}}}}).status, 400);
    EXPECT_EQ(Query(p, {{"filters", {{{"field", "AvailableSlots"}, {"op", "XX"}, {"value", "0"}}}}}).status,
              400);
    EXPECT_EQ(
        Query(p, {{"filters", {{{"field", "AvailableSlots"}, {"op", "GT"}, {"value", "zero"}}}}}).status,
        400);
    // The encoded slashes must not be turned into path steps. The next id is plausible in form but
    // names no lobby; both get 404.
    EXPECT_EQ(client.Post("/lobby/v1/lobbies/..%2F..%2Fx/heartbeat", "", p.token).status, 404);
    EXPECT_EQ(Del("/lobby/v1/lobbies/0123456789abcdef0123456789abcdef", p).status, 404);
}

TEST_F(LobbyTest, APlayerHostsABoundedNumberOfLobbies) {
    Player p = NewPlayer();
    // Each of these must succeed, which shows that the limit itself is still allowed and that 429
    // starts with the one after it.
    for (size_t i = 0; i < LobbyModule::kMaxHostedPerPlayer; ++i) CreateOk(p);
    EXPECT_EQ(Create(p, {{"name", "x"}, {"maxPlayers", 2}}).status, 429);
}

}  // namespace
}  // namespace services::test
