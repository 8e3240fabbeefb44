// Anonymous sign-in, refresh and the 401s, over real HTTP.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "server/AccountsModule.h"
#include "server/ServerFixture.h"

namespace services::test {
namespace {

// Drives the sign-in, "me" and refresh routes with a real HttpClient and checks which token each
// of them accepts. SignIn makes a fresh anonymous player and hands back its three strings, which
// the tests then send in the right and the wrong places. Most tests share the client and fixture
// of ServerTest; the expiry test starts its own ServerFixture because it needs another session
// lifetime.
struct SignedIn {
    std::string player, session, refresh;
};

// A failure here doesn't stop the caller: EXPECT only records it, and a key absent from the reply
// becomes an empty string.
SignedIn SignIn(HttpClient& c) {
    auto r = c.Post("/auth/v1/anonymous", "");
    EXPECT_EQ(r.status, 200) << r.body;
    auto j = r.json();
    return {j.value("playerId", ""), j.value("sessionToken", ""), j.value("refreshToken", "")};
}

// Binary mode keeps the bytes as stored. A file that can't be opened gives an empty string.
std::string FileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using AccountsTest = ServerTest;

TEST_F(AccountsTest, AnonymousSignInGivesANewPlayerAndAWorkingSession) {
    SignedIn a = SignIn(client), b = SignIn(client);
    EXPECT_FALSE(a.player.empty());
    EXPECT_NE(a.player, b.player);
    // 32 bytes at 6 bits a character come to 42.7, so 43 characters; padding would make it 44.
    EXPECT_EQ(a.session.size(), 43u) << "256 bits in unpadded base64url";
    EXPECT_NE(a.session, b.session);
    EXPECT_NE(a.session, a.refresh);
    auto me = client.Get("/auth/v1/me", a.session);
    EXPECT_EQ(me.status, 200);
    EXPECT_EQ(me.json()["playerId"], a.player);
    EXPECT_EQ(client.Post("/auth/v1/anonymous", "").json()["expiresIn"], 3600);
}

TEST_F(AccountsTest, OnlyHashesOfTokensReachTheStore) {
    SignedIn a = SignIn(client);
    fixture.Stop();  // checkpoints the WAL into the database file
    std::string bytes;
    // Joins all files of the directory, so a token left in a side file would be found as well.
    for (auto& e : std::filesystem::directory_iterator(fixture.dataDir())) bytes += FileBytes(e.path());
    // Without this check an empty directory would let the two searches below pass.
    EXPECT_NE(bytes.find(a.player), std::string::npos) << "the store was read";
    EXPECT_EQ(bytes.find(a.session), std::string::npos);
    EXPECT_EQ(bytes.find(a.refresh), std::string::npos);
}

TEST_F(AccountsTest, RefreshKeepsThePlayerAndSpendsTheRefreshToken) {
    SignedIn a = SignIn(client);
    auto r = client.Post("/auth/v1/refresh", Json{{"refreshToken", a.refresh}}.dump());
    ASSERT_EQ(r.status, 200) << r.body;
    auto j = r.json();
    EXPECT_EQ(j["playerId"], a.player);
    EXPECT_NE(j["sessionToken"], a.session);
    EXPECT_EQ(client.Get("/auth/v1/me", j["sessionToken"]).status, 200);
    // The same token again, after the refresh above has succeeded with it.
    EXPECT_EQ(client.Post("/auth/v1/refresh", Json{{"refreshToken", a.refresh}}.dump()).status, 401)
        << "a refresh token works once";
    EXPECT_EQ(client.Get("/auth/v1/me", a.session).status, 200) << "the earlier session lives out its time";
}

TEST_F(AccountsTest, RefreshRefusesBadBodiesAndUnknownTokens) {
    SignedIn a = SignIn(client);
    EXPECT_EQ(client.Post("/auth/v1/refresh", "{}").status, 400);
    EXPECT_EQ(client.Post("/auth/v1/refresh", R"({"refreshToken": 7})").status, 400);
    EXPECT_EQ(client.Post("/auth/v1/refresh", "not json").status, 400);
    // A text of any length passes the type check, so from here on the answer is 401 instead of
    // 400.
    EXPECT_EQ(client.Post("/auth/v1/refresh", R"({"refreshToken": "short"})").status, 401);
    // As long as a real token and from the same alphabet, so its form alone doesn't give it away.
    EXPECT_EQ(client.Post("/auth/v1/refresh", Json{{"refreshToken", std::string(43, 'A')}}.dump()).status,
              401);
    EXPECT_EQ(client.Post("/auth/v1/refresh", Json{{"refreshToken", a.session}}.dump()).status, 401)
        << "a session token is no refresh token";
}

TEST_F(AccountsTest, SessionRoutesRefuseMissingMalformedAndUnknownTokens) {
    SignedIn a = SignIn(client);
    // Two of these are near misses: a live token of the other kind, and the good session with one
    // character too many, which a comparison by prefix would let in.
    for (std::string token : {std::string(), std::string("x"), std::string(43, 'A'), a.refresh,
                              a.session + "A", std::string("'; DROP TABLE accounts_tokens; --")}) {
        auto r = client.Get("/auth/v1/me", token);
        EXPECT_EQ(r.status, 401) << token;
        EXPECT_EQ(r.header("WWW-Authenticate"), "Bearer");
    }
    // The good session is tried last, to show that the refusals didn't end it.
    EXPECT_EQ(client.Get("/auth/v1/me", a.session).status, 200);
}

TEST(AccountsExpiry, AnExpiredSessionIs401) {
    auto o = ServerFixture::TestOptions();
    // A lifetime of zero has the session expired as soon as it is issued, so the test needs no
    // sleep.
    o.sessionLifetime = std::chrono::seconds(0);
    ServerFixture f(o);
    ASSERT_TRUE(f.started()) << f.error();
    auto c = f.Client();
    SignedIn a = SignIn(c);
    EXPECT_EQ(c.Get("/auth/v1/me", a.session).status, 401);
    auto r = c.Post("/auth/v1/refresh", Json{{"refreshToken", a.refresh}}.dump());
    EXPECT_EQ(r.status, 200) << "the refresh token outlives the session";
}

}  // namespace
}  // namespace services::test
