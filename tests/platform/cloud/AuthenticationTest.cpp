// Anonymous sign-in against a real server on loopback, and the session kept across runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/cloud/Authentication.h"
#include "platform/cloud/CloudErrors.h"
#include "platform/cloud/CloudTestSupport.h"

namespace platform::cloud::test {
namespace {

// Signs in anonymously against a loopback server and restarts the client to see what survives in
// the session file. The player, the session token and the server address are checked together: a
// kept session counts only for the address it came from, and its token only until it expires.
// Initialising comes before signing in, as the failure test shows.
Authentication& Auth() {
    return Authentication::Instance();
}

TEST_F(CloudTest, SignInIsKeptOwnerOnlyAndTheNextRunStartsAuthorised) {
    Await(CloudServices::InitializeAsync());
    EXPECT_FALSE(Auth().IsSignedIn());
    Await(Auth().SignInAnonymouslyAsync());
    ASSERT_TRUE(Auth().IsAuthorized());
    std::string player = Auth().PlayerId();
    EXPECT_FALSE(player.empty());
    EXPECT_EQ(Auth().SessionToken().size(), 43u);

    struct stat st {};
    ASSERT_EQ(stat(Authentication::SessionFile().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Stands for the next run at the same address, so the player must come from the file and not
    // from a new sign-in.
    Restart(address);
    EXPECT_TRUE(Auth().IsSignedIn());
    EXPECT_TRUE(Auth().IsAuthorized());
    EXPECT_EQ(Auth().PlayerId(), player);

    Restart(DeadAddress());
    EXPECT_FALSE(Auth().IsSignedIn()) << "a session belongs to the services that made it";
}

TEST_F(CloudTest, AnExpiredSessionIsSignedInButNotAuthorisedAndSigningInKeepsThePlayer) {
    auto o = services::test::ServerFixture::TestOptions();
    // With a lifetime of zero the token has expired by the time the restarted client looks at it.
    o.sessionLifetime = std::chrono::seconds(0);
    server.reset();
    StartServer(o);
    Await(CloudServices::InitializeAsync());
    Await(Auth().SignInAnonymouslyAsync());
    std::string player = Auth().PlayerId();
    Restart(address);
    // Signed in means that the player is known; authorised also needs a token that is still valid.
    EXPECT_TRUE(Auth().IsSignedIn());
    EXPECT_FALSE(Auth().IsAuthorized());
    EXPECT_EQ(Auth().SessionToken(), "") << "an expired token is handed to nobody";
    Await(Auth().SignInAnonymouslyAsync());
    EXPECT_EQ(Auth().PlayerId(), player) << "the kept refresh token brings the same player back";
}

TEST_F(CloudTest, FailedSignInsAreAuthenticationErrors) {
    EXPECT_THROW(Await(Auth().SignInAnonymouslyAsync()), ServicesException) << "not initialised";
    Restart(DeadAddress());
    // Caught by hand because the message is checked as well as the type. An exception of another
    // type is not caught here and fails the test.
    try {
        Await(Auth().SignInAnonymouslyAsync());
        FAIL() << "signed in with no server";
    } catch (const AuthenticationException& e) {
        EXPECT_NE(std::string(e.what()).find("could not be reached"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(Auth().IsSignedIn());
}

TEST_F(CloudTest, ADamagedSessionFileIsIgnored) {
    // Cut off in the middle, so it does not parse. It is written before initialising, and the log
    // capture also starts before that, to catch the warning.
    std::ofstream(Authentication::SessionFile()) << "{\"playerId\": 3, \"sessionToken\"";
    engine::LogCapture log;
    Await(CloudServices::InitializeAsync());
    EXPECT_FALSE(Auth().IsSignedIn());
    EXPECT_TRUE(log.Contains("CloudServices: the kept session is unreadable"));
    Await(Auth().SignInAnonymouslyAsync());
    EXPECT_TRUE(Auth().IsAuthorized());
}

TEST(CloudServicesStart, NeedsAnHttpAddress) {
    // Clears any address an earlier test left in the shared state, so the first attempt has none
    // at all; the second has one with the wrong scheme.
    CloudServices::Shutdown();
    EXPECT_THROW(Await(CloudServices::InitializeAsync()), ServicesException);
    CloudServices::SetAddress("ftp://127.0.0.1:1");
    EXPECT_THROW(Await(CloudServices::InitializeAsync()), ServicesException);
    CloudServices::Shutdown();
}

}  // namespace
}  // namespace platform::cloud::test
