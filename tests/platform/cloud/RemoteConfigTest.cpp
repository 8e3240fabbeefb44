// Remote configuration through the client: the three origins, the handler before the awaited
// fetch completes, typed reads, and answers the client must refuse.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <fstream>
#include <thread>

#include "platform/cloud/CloudErrors.h"
#include "platform/cloud/CloudTestSupport.h"
#include "platform/cloud/RemoteConfig.h"

namespace platform::cloud::test {
namespace {

// Fetches remote configuration through the real client, first from a server of the test's own and
// then from a socket that sends fixed answers. Await runs each fetch to its end; the handler added
// in SignedIn records the origin (2 from the server, 1 from the kept cache, 0 from neither), and
// the typed reads show which values were applied. The client's state belongs to the process, so a
// new run is a Restart followed by setting the environment and the handlers again.
const char* kEnvironment = "6a1f2c3d-7e4b-4c59-9a0e-3b8d2f61c7a4";
using json = nlohmann::json;

RemoteConfig& Config() {
    return RemoteConfig::Instance();
}

// Signed in, environment set, a handler recording origins and what the awaited fetch saw.
class RemoteConfigTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        SignedIn();
    }
    // Tests call this again after Restart, which has already awaited InitializeAsync, so they rely
    // on a repeated initialization doing no harm.
    void SignedIn() {
        Await(CloudServices::InitializeAsync());
        // With the services gone a run has only its kept session, or none.
        if (server && !Authentication::Instance().IsAuthorized())
            Await(Authentication::Instance().SignInAnonymouslyAsync());
        Config().SetEnvironmentID(kEnvironment);
        // Emptied so that a test compares the origins of the current run only.
        origins.clear();
        Config().AddFetchCompleted([this](const ConfigResponse& r) {
            origins.push_back(r.requestOrigin);
            // Read inside the handler, not after the fetch: -1 here would mean the handler ran
            // before the new values were applied.
            hardSeenByHandler = Config().GetFloat("BOT_HARD_FREQUENCY", -1);
        });
    }
    json Fetch(int plays = 0) {
        return Await(Config().FetchConfigsAsync(json{{"playCount", plays}}, json{{"versionNumber", "1.61"}}));
    }
    std::vector<int> origins;
    float hardSeenByHandler = 0;
};

TEST_F(RemoteConfigTest, FetchedThenCachedWithTheServerGoneThenNone) {
    Fetch();
    EXPECT_EQ(origins, std::vector<int>{2});
    EXPECT_FLOAT_EQ(hardSeenByHandler, 0.25f) << "the handler runs with the new values applied";
    EXPECT_FLOAT_EQ(Config().GetFloat("BOT_EASY_FREQUENCY", 0), 0.8f);
    EXPECT_EQ(Config().GetInt("LATEST_VERSION_NUMBER", 0), 161);
    EXPECT_FALSE(Config().GetBool("ENABLE_GAMEEND_AD", true));

    // The address stays as it was, so the restarted client calls a port where its server no longer
    // answers and has to use the cache file.
    server.reset();  // the services are gone; a new run finds only what the last one kept
    Restart(address);
    SignedIn();
    Fetch();
    EXPECT_EQ(origins, std::vector<int>{1});
    EXPECT_FLOAT_EQ(Config().GetFloat("BOT_HARD_FREQUENCY", 0), 0.25f);

    ForgetKeptFiles();
    Restart(address);
    SignedIn();
    // With neither server, session nor cache the fetch still completes and runs the handler; it
    // does not throw.
    Fetch();
    EXPECT_EQ(origins, std::vector<int>{0});
    EXPECT_FLOAT_EQ(Config().GetFloat("BOT_HARD_FREQUENCY", 0.5f), 0.5f) << "every read falls back";
}

TEST_F(RemoteConfigTest, TargetingFollowsTheAttributesSent) {
    // Each read passes the opposite of the expected value as its fallback, so a missing key fails
    // the test too.
    Fetch(10);
    EXPECT_TRUE(Config().GetBool("ENABLE_GAMEEND_AD", false));
    Fetch(0);
    EXPECT_FALSE(Config().GetBool("ENABLE_GAMEEND_AD", true));
}

TEST_F(RemoteConfigTest, EveryAddedHandlerRunsInOrder) {
    std::vector<std::string> calls;
    Config().AddFetchCompleted([&](const ConfigResponse&) { calls.push_back("a"); });
    Config().AddFetchCompleted([&](const ConfigResponse&) { calls.push_back("b"); });
    Fetch();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
}

TEST_F(RemoteConfigTest, RefusalsFailTheFetchAndRunNoHandler) {
    Config().SetEnvironmentID("no-such-environment");
    try {
        Fetch();
        FAIL() << "fetched an unknown environment";
    } catch (const RequestFailedException& e) {
        // A server that answers with a refusal is not treated like one that is gone: the fetch
        // throws and does not complete with origin 0 or 1.
        EXPECT_EQ(e.status(), 404);
        EXPECT_NE(std::string(e.what()).find("unknown environment"), std::string::npos) << e.what();
    }
    Config().SetEnvironmentID("");
    EXPECT_THROW(Fetch(), ServicesException);
    EXPECT_TRUE(origins.empty());
}

TEST_F(RemoteConfigTest, TypedReadsFallBackOnOtherTypesAndRanges) {
    // The file is written after the client was initialized, so the test also needs the fetch, not
    // the start, to read the cache.
    std::string path = RemoteConfig::CacheFile();
    // Values as a cache could hold them; the server stopped so the cache is what the client uses.
    std::ofstream(path)
        << json{{"environmentId", kEnvironment},
                {"settings",
                 {{"F", "fast"}, {"B", 1}, {"I", 2.5}, {"BIG", 4294967296LL}, {"OK", 7}, {"Y", true}}}}
               .dump();
    server.reset();
    Fetch();
    EXPECT_EQ(origins, std::vector<int>{1});
    EXPECT_FLOAT_EQ(Config().GetFloat("F", 9), 9);
    EXPECT_FLOAT_EQ(Config().GetFloat("OK", 9), 7) << "an integer reads as a float";
    EXPECT_FALSE(Config().GetBool("B", false));
    EXPECT_EQ(Config().GetInt("I", 3), 3);
    // 4294967296 is 2 to the power 32. Cut down to 32 bits it would read as 0, so getting 3 shows
    // that the range is checked. In the same way 2.5 above gives the fallback and is not rounded
    // to 2.
    EXPECT_EQ(Config().GetInt("BIG", 3), 3);
    EXPECT_TRUE(Config().GetBool("Y", false));
    EXPECT_EQ(Config().GetInt("MISSING", -4), -4);
}

// A server that answers every request with one fixed HTTP answer.
class CannedServer {
public:
    // The acceptor already listens when the thread starts, so a client may connect before the
    // first accept. The thread serves one connection at a time, eight at most.
    explicit CannedServer(std::string answer) : answer_(std::move(answer)) {
        thread_ = std::thread([this] {
            for (int i = 0; i < 8; ++i) {
                boost::system::error_code ec;
                boost::asio::ip::tcp::socket s(io_);
                acceptor_.accept(s, ec);
                // This is how the destructor ends the loop while fewer than eight connections have
                // come.
                if (ec) return;
                boost::asio::streambuf buf;
                // Reads up to the blank line after the headers; the answer does not depend on the
                // request. Errors go to ec, because an exception leaving the thread would end the
                // whole test program.
                boost::asio::read_until(s, buf, "\r\n\r\n", ec);
                boost::asio::write(s, boost::asio::buffer(answer_), ec);
                s.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
            }
        });
    }
    ~CannedServer() {
        // Wakes the blocked accept (Linux answers it with an error), then closes.
        ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
        // Joined before the close, so that the acceptor is not closed while the thread still uses
        // it.
        thread_.join();
        boost::system::error_code ec;
        acceptor_.close(ec);
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    std::string answer_;
    boost::asio::io_context io_;
    // Members are initialized in the order they are declared: the acceptor needs io_, and port_
    // reads the port the system chose for the requested 0.
    boost::asio::ip::tcp::acceptor acceptor_{io_, {boost::asio::ip::make_address("127.0.0.1"), 0}};
    uint16_t port_ = acceptor_.local_endpoint().port();
    std::thread thread_;
};

// The length is computed, so the HTTP around the body is correct and only the body can be at
// fault: "not json" is sent with Content-Length 8.
std::string Answer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Built on CloudTest and not on RemoteConfigTest, whose SetUp signs in; here the sign-in itself
// has to fail.
TEST_F(CloudTest, MalformedAnswersAreErrorsForTheCaller) {
    for (std::string body : {std::string("not json"), std::string(R"({"settings": [1]})"), std::string("[]"),
                             std::string(R"({"settings": "x"})")}) {
        CannedServer canned(Answer(body));
        // Points the client at this round's server and drops the handler of the round before,
        // which holds a reference to a counter that no longer exists.
        Restart(canned.address());
        Config().SetEnvironmentID(kEnvironment);
        int handled = 0;
        Config().AddFetchCompleted([&](const ConfigResponse&) { ++handled; });
        EXPECT_THROW(Await(Config().FetchConfigsAsync(json::object(), json::object())),
                     RequestFailedException)
            << body;
        EXPECT_EQ(handled, 0);
        EXPECT_THROW(Await(Authentication::Instance().SignInAnonymouslyAsync()), ServicesException) << body;
        EXPECT_FALSE(Authentication::Instance().IsSignedIn());
    }
}

}  // namespace
}  // namespace platform::cloud::test
