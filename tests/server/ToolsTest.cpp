// tallowen-services send-message against a running server.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "server/ServerFixture.h"
#include "server/Tools.h"
#include "server/WebSocketClient.h"

namespace services::test {
namespace {

using SendMessageTool = ServerTest;

TEST_F(SendMessageTool, SendsToEveryGameOrToOneToken) {
    std::string token = client.Post("/messaging/v1/tokens", "").json().value("token", "");
    // The game has to be connected before the send, as the count of deliveries below includes it.
    WebSocketClient game(fixture.port(), token);
    ASSERT_EQ(game.status, 101);
    OutgoingMessage m;
    m.server = "http://127.0.0.1:" + std::to_string(fixture.port());
    m.title = "Rematch?";
    m.body = "Your friend waits";
    m.link = "https://tallowen.example/?whatsnew";
    m.data = {{"kind", "rematch"}, {"at", "9"}};
    std::ostringstream out, err;
    // No token is set, so the message goes to every connected game, here just one.
    EXPECT_EQ(SendMessage(m, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), "delivered to 1 game(s)\n");
    // If no frame comes, "null" is parsed instead, and the comparison fails with a readable
    // difference. The data pairs arrive as an array of arrays, which keeps their order.
    EXPECT_EQ(Json::parse(game.Next().value_or("null")), Json::parse(R"({
        "notification": {"title": "Rematch?", "body": "Your friend waits"}, "from": "tallowen-services",
        "link": "https://tallowen.example/?whatsnew", "data": [["kind", "rematch"], ["at", "9"]]})"));

    OutgoingMessage dataOnly;
    dataOnly.server = m.server;
    dataOnly.token = token;
    // An empty sender leaves "from" out of the frame, and without title and body there is no
    // "notification" either.
    dataOnly.from = "";
    dataOnly.data = {{"only", "data"}};
    EXPECT_EQ(SendMessage(dataOnly, out, err), 0) << err.str();
    EXPECT_EQ(Json::parse(game.Next().value_or("null")), Json::parse(R"({"data": [["only", "data"]]})"));
}

TEST_F(SendMessageTool, SaysWhyWhenItCannotSend) {
    struct Row {
        const char* name;
        std::string server;
        std::optional<std::string> token;
        int code;
        const char* says;
    };
    std::string here = "http://127.0.0.1:" + std::to_string(fixture.port());
    // Takes connections (the kernel does, from its backlog) and never answers.
    boost::asio::io_context io;
    // Port 0 lets the system pick. The acceptor must outlive the loop below, or the port would
    // refuse connections instead of staying silent.
    boost::asio::ip::tcp::acceptor silent(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    std::string mute = "http://127.0.0.1:" + std::to_string(silent.local_endpoint().port());
    // Exit code 2 stands for an address the tool cannot use, 1 for a send that failed.
    const Row rows[] = {
        {"bad address", "ftp://127.0.0.1", std::nullopt, 2, "--server wants"},
        {"nobody there", "http://127.0.0.1:1", std::nullopt, 1, "cannot reach"},
        {"never answers", mute, std::nullopt, 1, "timeout"},
        {"unknown token", here, std::string(43, 'A'), 1, "unknown messaging token"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OutgoingMessage m;
        m.server = row.server;
        m.token = row.token;
        m.title = "x";
        // Keeps the row that never answers short.
        m.timeout = std::chrono::milliseconds(300);
        // Fresh streams for each row, so a reason printed for an earlier one cannot match.
        std::ostringstream out, err;
        EXPECT_EQ(SendMessage(m, out, err), row.code);
        EXPECT_NE(err.str().find(row.says), std::string::npos) << err.str();
    }
}

TEST(AdminKeyFile, ReadsTheFirstLineAndRefusesShortKeys) {
    auto path = std::filesystem::temp_directory_path() / ("tallowen-admin-key-" + std::to_string(getpid()));
    std::string why;
    { std::ofstream(path) << "  0123456789abcdef-key \nsecond line\n"; }
    // Blanks on both sides are trimmed and the second line is ignored, which leaves 20 characters,
    // enough for the minimum of 16.
    EXPECT_EQ(ReadAdminKey(path.string(), &why), "0123456789abcdef-key");
    { std::ofstream(path) << "short\n"; }
    // An empty result means failure, with the reason in `why`; "short" has only 5 characters.
    EXPECT_EQ(ReadAdminKey(path.string(), &why), "");
    EXPECT_NE(why.find("shorter than 16"), std::string::npos);
    std::filesystem::remove(path);
    // `why` still holds the previous reason, so the check below looks for different words.
    EXPECT_EQ(ReadAdminKey(path.string(), &why), "");
    EXPECT_NE(why.find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace services::test
