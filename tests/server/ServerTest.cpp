// The HTTP side of tallowen-services over real loopback connections: status routes, keep-alive,
// limits, refusals, the request log.
#include <gtest/gtest.h>

#include <boost/beast/http.hpp>
#include <fstream>
#include <thread>

#include "server/Server.h"
#include "server/ServerFixture.h"
#include "support/FreePort.h"

namespace services::test {
namespace {

namespace http = boost::beast::http;

TEST_F(ServerTest, StatusRoutesAnswerOnOneKeptConnection) {
    auto root = client.Get("/");
    EXPECT_EQ(root.status, 200);
    EXPECT_EQ(root.json()["service"], "tallowen-services");
    // The status alone would not show this, as the client quietly reconnects; it drops its socket
    // when a reply does not allow keep-alive, so a socket still open means this one did.
    EXPECT_TRUE(client.connected());
    auto health = client.Get("/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.json()["status"], "ok");
    EXPECT_TRUE(client.connected());
}

TEST_F(ServerTest, UnknownPathAndWrongMethodAreRefused) {
    EXPECT_EQ(client.Get("/nothing/here").status, 404);
    auto wrong = client.Post("/health", "{}");
    EXPECT_EQ(wrong.status, 405);
    EXPECT_EQ(wrong.header("Allow"), "GET");
}

TEST_F(ServerTest, OversizedBodyIs413AndTheServerKeepsServing) {
    // 65537 bytes, one more than 64 KiB. A small POST to /health gets 405, so 413 here shows that
    // the size is judged before the method.
    auto big = client.Post("/health", std::string(64 * 1024 + 1, ' '));
    EXPECT_EQ(big.status, 413);
    // The client opens a new connection if the old one was dropped, so this asks whether the
    // server lives on, not the connection.
    EXPECT_EQ(client.Get("/health").status, 200);
}

TEST_F(ServerTest, OversizedHeadersAre431) {
    auto r = client.Send(http::verb::get, "/", {}, {{"X-Filler", std::string(9000, 'x')}});
    EXPECT_EQ(r.status, 431);
    EXPECT_EQ(client.Get("/").status, 200);
}

TEST_F(ServerTest, MalformedRequestIs400) {
    // Raw bytes, since Beast's request type would not write such a line. The blank line ends the
    // header, so the server has no reason to wait for more.
    auto r = client.SendBytes("NOT A REQUEST\r\n\r\n");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(client.Get("/").status, 200);
}

TEST_F(ServerTest, EveryRequestIsLoggedWithStatusAndTimeButNoQueryOrToken) {
    // Both the query and the token contain "secret", so one search per log line catches either
    // leak.
    client.Get("/health?token=secret-value", "bearer-secret");
    client.Get("/missing");
    bool sawHealth = false, sawMissing = false;
    for (auto& line : fixture.Log()) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        // The duration between the two fragments varies, hence two searches. The space right after
        // /health shows that the query was cut off.
        if (line.find("GET /health 200 ") != std::string::npos &&
            line.find(" ms 127.0.0.1") != std::string::npos)
            sawHealth = true;
        if (line.find("GET /missing 404 ") != std::string::npos) sawMissing = true;
    }
    EXPECT_TRUE(sawHealth);
    EXPECT_TRUE(sawMissing);
}

TEST(ServerLimits, ClientOverItsRateIsToldWhenToComeBack) {
    auto o = ServerFixture::TestOptions();
    o.requestsPerSecond = 1;
    // Three requests use up the burst and the fourth is refused. They have to follow each other
    // quickly, because the allowance grows again by one a second.
    o.burst = 3;
    ServerFixture f(o);
    ASSERT_TRUE(f.started()) << f.error();
    auto c = f.Client();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.Get("/").status, 200);
    auto refused = c.Get("/");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.header("Retry-After"), "1");
}

TEST(ServerLimits, ConnectionsPastTheLimitAreClosed) {
    auto o = ServerFixture::TestOptions();
    o.maxConnectionsPerClient = 2;
    ServerFixture f(o);
    ASSERT_TRUE(f.started()) << f.error();
    // Client() does not connect yet; the first Get does. So a and b take the two slots in the
    // order of the calls below.
    auto a = f.Client(), b = f.Client(), c = f.Client();
    EXPECT_EQ(a.Get("/").status, 200);
    EXPECT_EQ(b.Get("/").status, 200);
    EXPECT_EQ(c.Get("/").status, 0);
    a.Close();
    // Once a slot is free the next connection is served (the server sees the close shortly).
    int status = 0;
    // Up to 50 tries with 10 ms pauses, about half a second. A try that gets no answer leaves the
    // client closed, so the next one connects afresh.
    for (int i = 0; i < 50 && status != 200; ++i) {
        status = c.Get("/").status;
        if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(status, 200);
}

TEST(ServerStart, TakenPortAndDamagedStoreFailWithAReason) {
    auto dir =
        std::filesystem::temp_directory_path() / ("tallowen-services-damaged-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    ServerFixture first;
    ASSERT_TRUE(first.started());
    auto o = ServerFixture::TestOptions();
    o.port = first.port();
    o.dataDir = (dir / "second").string();
    Server second(o);
    std::string why;
    EXPECT_FALSE(second.Start(&why));
    EXPECT_NE(why.find("cannot listen"), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(o.dataDir)) << "a taken port fails before the data folder is made";

    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "services.db") << std::string(4096, 'x'); }
    auto d = ServerFixture::TestOptions();
    d.dataDir = dir.string();
    // A definite port instead of 0, so that the same number can be asked for again below.
    d.port = tallowen::test::FreeLoopbackPort();
    Server damaged(d);
    EXPECT_FALSE(damaged.Start(&why));
    EXPECT_NE(why.find("store"), std::string::npos) << why;
    // The port was bound before the store was opened: the failed start let it go again.
    auto again = ServerFixture::TestOptions();
    // `damaged` is still alive here, so the port must have been released by the failed Start, not
    // by the destructor.
    again.port = d.port;
    ServerFixture after(again);
    EXPECT_TRUE(after.started()) << after.error();
    std::filesystem::remove_all(dir);
}

TEST(ServerStart, StopIsPromptWithClientsStillConnected) {
    auto f = std::make_unique<ServerFixture>();
    ASSERT_TRUE(f->started());
    auto c = f->Client();
    EXPECT_EQ(c.Get("/").status, 200);
    f->Stop();
    // Send retries once on a fresh connection, so 0 means that the kept connection is gone and
    // that a new one gets no answer either.
    EXPECT_EQ(c.Get("/").status, 0);
}

}  // namespace
}  // namespace services::test
