// Messaging tokens, the games' WebSockets and the sending route, over real HTTP and WebSockets.
#include <gtest/gtest.h>

#include "server/MessagingModule.h"
#include "server/ServerFixture.h"
#include "server/WebSocketClient.h"

namespace services::test {
namespace {

using MessagingTest = ServerTest;

// No session token is passed: a messaging token is handed out without a player sign-in.
std::string NewMessagingToken(HttpClient& c) {
    auto r = c.Post("/messaging/v1/tokens", "");
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json().value("token", "");
}

// The token to delete is also the credential, sent as the bearer value, so no body is needed.
HttpReply DeleteToken(HttpClient& c, const std::string& token) {
    return c.Send(boost::beast::http::verb::delete_, "/messaging/v1/tokens", {},
                  {{"Authorization", "Bearer " + token}});
}

TEST_F(MessagingTest, AMessageReachesEveryConnectedGameOrTheOneItNames) {
    std::string a = NewMessagingToken(client), b = NewMessagingToken(client);
    ASSERT_EQ(a.size(), 43u);
    ASSERT_NE(a, b);
    // Both sockets must be open before anything is sent, because the delivered counts below are
    // counts of connected games.
    WebSocketClient gameA(fixture.port(), a), gameB(fixture.port(), b);
    ASSERT_EQ(gameA.status, 101);
    ASSERT_EQ(gameB.status, 101);

    // Naming a token narrows delivery to one socket. The data is a list of pairs with z before a,
    // so the comparison further down also shows that the order survives.
    auto toA =
        client.Post("/messaging/v1/messages",
                    R"({"token": ")" + a + R"(", "from": "studio", "data": [["z", "1"], ["a", "2"]]})");
    EXPECT_EQ(toA.status, 200) << toA.body;
    EXPECT_EQ(toA.json()["delivered"], 1);
    // Without a token the message goes to both sockets.
    auto all = client.Post(
        "/messaging/v1/messages",
        R"({"notification": {"title": "Rematch?", "body": "Go", "android": {"channelId": "duels"}},
                               "link": "https://tallowen.example/?whatsnew"})");
    EXPECT_EQ(all.json()["delivered"], 2);

    Json first = Json::parse(gameA.Next().value_or("null"));
    // The whole object is compared, so an extra member, such as the token the sender named, would
    // fail the test.
    EXPECT_EQ(first, Json::parse(R"({"from": "studio", "data": [["z", "1"], ["a", "2"]]})"));
    // The sender left out data, yet the game receives an empty list: the member is filled in on
    // the way.
    Json broadcast = Json::parse(
        R"({"notification": {"title": "Rematch?", "body": "Go", "android": {"channelId": "duels"}},
            "link": "https://tallowen.example/?whatsnew", "data": []})");
    EXPECT_EQ(Json::parse(gameA.Next().value_or("null")), broadcast);
    // This is the first thing read from B, so a stray copy of A's message would turn up here in
    // place of the broadcast.
    EXPECT_EQ(Json::parse(gameB.Next().value_or("null")), broadcast) << "B never saw A's message";

    // Checked last, after both tokens have been used to connect and one to send, so each of those
    // paths has had its chance to log them.
    for (auto& line : fixture.Log()) {
        EXPECT_EQ(line.find(a), std::string::npos) << line;
        EXPECT_EQ(line.find(b), std::string::npos) << line;
    }
}

TEST_F(MessagingTest, UnknownAndDeletedTokensGetNothing) {
    struct Row {
        const char* name;
        std::string token;
        int status;
    };
    std::string deleted = NewMessagingToken(client);
    // Opened before the token is deleted, to see what happens to a connection that is already up.
    WebSocketClient live(fixture.port(), deleted);
    ASSERT_EQ(live.status, 101);
    auto del = DeleteToken(client, deleted);
    EXPECT_EQ(del.json()["deleted"], true);
    EXPECT_FALSE(live.Next().has_value());
    // 1008 is the WebSocket close code for a policy violation.
    EXPECT_EQ(live.closeCode, 1008) << "its open socket is closed when the token goes";
    // Deleting again is no error; the answer only says that nothing was there to delete.
    EXPECT_EQ(DeleteToken(client, deleted).json()["deleted"], false);

    // The never issued row has the length of a real token, so it is refused for being unknown and
    // not for its shape.
    const Row rows[] = {
        {"deleted", deleted, 401},
        {"never issued", std::string(43, 'A'), 401},
        {"malformed", "not-a-token", 401},
        {"missing", "", 401},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A refused upgrade leaves the HTTP status of the answer in status, where an accepted one
        // leaves 101.
        EXPECT_EQ(WebSocketClient(fixture.port(), row.token).status, row.status);
    }
    // A sender naming a token that is gone gets 404, while a game connecting with it gets 401.
    auto sent = client.Post("/messaging/v1/messages", R"({"token": ")" + deleted + R"("})");
    EXPECT_EQ(sent.status, 404) << sent.body;
    EXPECT_EQ(client.Get("/messaging/v1/connect").status, 426) << "a plain GET is told to upgrade";
    // Unlike the repeated delete above, a malformed token is refused outright.
    EXPECT_EQ(DeleteToken(client, "not-a-token").status, 401);
}

TEST_F(MessagingTest, AGameThatSendsAnOversizedFrameIsClosedWithTooBig) {
    std::string token = NewMessagingToken(client);
    WebSocketClient small(fixture.port(), token);
    ASSERT_TRUE(small.Send(100));  // read and dropped: the socket stays up
    // This broadcast arriving proves that the 100-byte frame did not close the socket.
    client.Post("/messaging/v1/messages", R"({"from": "after"})");
    EXPECT_EQ(Json::parse(small.Next().value_or("null"))["from"], "after");

    WebSocketClient big(fixture.port(), token);  // replaces the one above
    // One token holds one socket, so the older connection ends as soon as the newer one is
    // accepted.
    EXPECT_FALSE(small.Next().has_value());
    // One byte over the limit is enough. 1009 is the WebSocket close code for a message that is
    // too big.
    ASSERT_TRUE(big.Send(kMaxClientFrame + 1));
    EXPECT_FALSE(big.Next().has_value());
    EXPECT_EQ(big.closeCode, 1009);
    // Only the offending connection is closed; the server goes on answering.
    EXPECT_EQ(client.Get("/health").status, 200);
}

TEST_F(MessagingTest, TheSendingRouteRefusesMalformedMessagesWithTheirReason) {
    struct Row {
        const char* name;
        std::string body;
        int status;
        // A fragment to look for in the error, so the wording around it may change without
        // breaking the test.
        const char* reason;
    };
    // In the raw string \n is a JSON escape, and it becomes a real line break only when the body
    // is parsed, so the check has to look at decoded text. In the last row the filler alone has
    // kMaxMessageBytes characters, and the JSON around it pushes the message over.
    const Row rows[] = {
        {"not JSON", "{", 400, "invalid JSON"},
        {"not an object", "[]", 400, "object"},
        {"unknown member", R"({"titel": "x"})", 400, "unknown member titel"},
        {"control character", R"({"notification": {"title": "a\nforged line"}})", 400, "control characters"},
        {"data as an object", R"({"data": {"k": "v"}})", 400, "[key, value]"},
        {"duplicate data key", R"({"data": [["k", "1"], ["k", "2"]]})", 400, "given twice"},
        {"empty link", R"({"link": ""})", 400, "link"},
        {"malformed token", R"({"token": 7})", 400, "token"},
        {"too big", R"({"notification": {"body": ")" + std::string(kMaxMessageBytes, 'x') + R"("}})", 400,
         "4096"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto r = client.Post("/messaging/v1/messages", row.body);
        EXPECT_EQ(r.status, row.status) << r.body;
        EXPECT_NE(r.json().value("error", "").find(row.reason), std::string::npos) << r.body;
    }
    EXPECT_EQ(client.Get("/health").status, 200);
}

TEST(MessagingLimits, AClientAddressHoldsABoundedNumberOfSockets) {
    ServerOptions o = ServerFixture::TestOptions();
    o.maxConnectionsPerClient = 2;  // two games (an adopted socket no longer counts as HTTP)
    ServerFixture server(o);
    ASSERT_TRUE(server.started()) << server.error();
    HttpClient c = server.Client();
    std::string a = NewMessagingToken(c), b = NewMessagingToken(c), third = NewMessagingToken(c);
    WebSocketClient gameA(server.port(), a), gameB(server.port(), b);
    ASSERT_EQ(gameA.status, 101);
    ASSERT_EQ(gameB.status, 101);
    // Two sockets are already open for this address, so a third with a valid token is turned away
    // with 503.
    EXPECT_EQ(WebSocketClient(server.port(), third).status, 503);
    // The address is at its limit here, so this works only if the replaced socket is not counted
    // against its successor.
    WebSocketClient again(server.port(), a);  // replacing its own socket is no new one
    EXPECT_EQ(again.status, 101);
    EXPECT_FALSE(gameA.Next().has_value());
    // The two are again and gameB; gameA has been displaced.
    EXPECT_EQ(c.Post("/messaging/v1/messages", "{}").json()["delivered"], 2);
}

TEST(MessagingLimits, AGameThatStopsReadingIsDroppedAndNoLongerCounted) {
    ServerOptions o = ServerFixture::TestOptions();
    // Without this the flood below could be answered with 429 before the socket's buffers were
    // full.
    o.requestsPerSecond = o.burst = 1e9;  // the sender outpaces the game, not the rate limit
    o.logRequests = false;
    ServerFixture server(o);
    ASSERT_TRUE(server.started()) << server.error();
    HttpClient c = server.Client();
    std::string token = NewMessagingToken(c);
    WebSocketClient game(server.port(), token);  // reads nothing from here on
    ASSERT_EQ(game.status, 101);
    // The 100 bytes held back leave room for the JSON around the filler, so the message stays
    // within the size limit.
    std::string message =
        R"({"notification": {"body": ")" + std::string(kMaxMessageBytes - 100, 'x') + R"("}})";
    // Enough to fill the connection's buffers several times over.
    int sent = 0, delivered = 1;
    // The loop normally ends when the count drops to 0. The cap of 20000 only keeps a failing run
    // from going on forever.
    while (delivered == 1 && sent < 20000) {
        auto r = c.Post("/messaging/v1/messages", message);
        // Sending still succeeds with 200 when no game takes the message.
        ASSERT_EQ(r.status, 200) << r.body;
        delivered = r.json()["delivered"];
        ++sent;
    }
    EXPECT_EQ(delivered, 0) << "still counted as delivered after " << sent << " messages";
    // Being dropped costs the game its socket but not its token, so it can connect again and
    // receive.
    WebSocketClient back(server.port(), token);
    ASSERT_EQ(back.status, 101);
    EXPECT_EQ(c.Post("/messaging/v1/messages", R"({"from": "again"})").json()["delivered"], 1);
    EXPECT_EQ(Json::parse(back.Next().value_or("null"))["from"], "again");
}

TEST(MessagingAdmin, LoopbackOrTheConfiguredKeyMaySend) {
    struct Row {
        const char* client;
        const char* presented;
        const char* configured;
        bool allowed;
    };
    // Loopback is recognised in IPv4, IPv6 and IPv4-mapped form. One presented key differs from
    // the configured one in its last character alone, so a matching prefix is not enough. An
    // address that is not known is refused, not taken for a local one.
    const Row rows[] = {
        {"127.0.0.1", "", "", true},
        {"::1", "", "", true},
        {"::ffff:127.0.0.1", "", "", true},
        {"192.0.2.7", "", "", false},
        {"192.0.2.7", "anything", "", false},
        {"192.0.2.7", "0123456789abcdef", "0123456789abcdef", true},
        {"192.0.2.7", "0123456789abcdeX", "0123456789abcdef", false},
        {"127.0.0.1", "", "0123456789abcdef", false},  // a proxy in front makes everyone loopback
        {"unknown", "", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.client) + " / " + row.presented + " / " + row.configured);
        EXPECT_EQ(MessagingAdminAllowed(row.client, row.presented, row.configured), row.allowed);
    }
}

TEST(MessagingAdmin, AServerWithAKeyWantsItOnTheSendingRoute) {
    ServerOptions o = ServerFixture::TestOptions();
    o.adminKey = "k3y-0f-the-studio";
    ServerFixture server(o);
    ASSERT_TRUE(server.started()) << server.error();
    HttpClient c = server.Client();
    EXPECT_EQ(c.Post("/messaging/v1/messages", "{}").status, 403);
    EXPECT_EQ(c.Post("/messaging/v1/messages", "{}", "wrong-key-0000000").status, 403);
    EXPECT_EQ(c.Post("/messaging/v1/messages", "{}", o.adminKey).status, 200);
    // The key has just been sent in an accepted request, and must not have reached the log.
    EXPECT_FALSE(server.LogContains(o.adminKey));
}

}  // namespace
}  // namespace services::test
