// Push messages from a real services server on loopback to the messaging SDK's handlers: delivery on
// the main thread, the token's life at the server, reconnecting, and what a frame may hold.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "engine/Application.h"
#include "engine/MainThreadQueue.h"
#include "platform/Firebase.h"
#include "platform/MessagingChannel.h"
#include "platform/cloud/CloudServices.h"
#include "tests/server/ServerFixture.h"

namespace fs = std::filesystem;
using platform::FirebaseMessage;
using platform::Messaging;
using services::test::ServerFixture;

namespace {

// Drives the static Messaging interface against a services server on loopback and checks what the
// registered handlers hear. Work finishes in the background and comes back through the main
// thread's queue, so the tests make progress by pumping that queue until a condition holds. The
// fixture records messages and tokens, and messages are posted over the server's own HTTP
// interface. The last two tests need no server: they check the retry pauses and the frame parser
// directly.
std::string Address(const ServerFixture& s) {
    return "http://127.0.0.1:" + std::to_string(s.port());
}

// Runs the main thread's queue until `done` holds (bounded).
template <class F>
bool PumpUntil(F done, int ms = 4000) {
    // Each round sleeps 5 ms, so the default of 4000 gives 800 rounds. Running the queue adds to
    // that, which makes the bound a rough one.
    for (int i = 0; i < ms / 5 && !done(); ++i) {
        engine::MainThreadQueue::RunPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more run picks up what was queued during the last sleep, or queued beside the work that
    // made `done` true. The condition is then asked again, so the result reflects this run too.
    engine::MainThreadQueue::RunPending();
    return done();
}

// The server is held by pointer so that a test can stop it or put another in its place while the
// messaging state lives on.
struct MessagingFromServer : ::testing::Test {
    std::unique_ptr<ServerFixture> server;
    std::vector<FirebaseMessage> received;
    std::vector<std::string> tokensHeard;
    // Drops to false at the first call off the main thread and stays there. It is also true when
    // no handler ran, so it means something only beside a check that something arrived.
    bool allOnMain = true;

    void SetUp() override {
        Messaging::ResetForTests();
        server = std::make_unique<ServerFixture>();
        ASSERT_TRUE(server->started()) << server->error();
        platform::cloud::CloudServices::SetAddress(Address(*server));
        Listen();
    }
    void Listen() {
        // The handlers capture the fixture, so they must not run once it is gone.
        Messaging::AddMessageReceived(this, [this](const FirebaseMessage& m) {
            allOnMain = allOnMain && engine::MainThreadQueue::IsMainThread();
            received.push_back(m);
        });
        Messaging::AddTokenReceived(this, [this](const std::string& t) {
            allOnMain = allOnMain && engine::MainThreadQueue::IsMainThread();
            tokensHeard.push_back(t);
        });
    }
    void TearDown() override {
        Messaging::ResetForTests();
        platform::cloud::CloudServices::SetAddress("");
        // Whatever is still queued runs now, while the members that the handlers write to still
        // exist, and does not spill into the next test.
        engine::MainThreadQueue::RunPending();
    }
    // Waits for the token and the open channel both, since a message sent between the two would
    // find nobody to deliver to. Gives an empty string if the request failed or did not end in
    // time.
    std::string Enable() {
        auto task = Messaging::GetTokenAsync();
        EXPECT_TRUE(PumpUntil([&] { return task.IsDone() && Messaging::connected(); }));
        return task.IsDone() && !task.IsFaulted() ? task.Result() : std::string();
    }
    int Send(const std::string& body) {
        auto r = server->Client().Post("/messaging/v1/messages", body);
        EXPECT_EQ(r.status, 200) << r.body;
        // The default of -1 keeps a reply without the field apart from a real count of 0, which
        // the deletion test expects.
        return r.json().value("delivered", -1);
    }
};

TEST_F(MessagingFromServer, EachMessageReachesTheHandlersOnTheMainThreadAsSent) {
    std::string token = Enable();
    ASSERT_EQ(token.size(), 43u) << "issued by the services";
    struct Row {
        const char* name;
        std::string body;
        std::optional<platform::FirebaseNotification> notification;
        std::string from;
        std::optional<std::string> link;
        std::vector<std::pair<std::string, std::string>> data;
    };
    // The rows pin down what absence becomes: a missing body or sender is an empty text, while a
    // missing link, channel or notification stays unset. In the data-only row "z" comes before
    // "a", so a client that sorted the pairs would fail.
    const std::vector<Row> rows = {
        {"everything",
         R"({"notification": {"title": "Rematch?", "body": "Your friend waits", "android": {"channelId": "duels"}},
             "from": "tallowen-services", "link": "https://tallowen.example/?whatsnew",
             "data": [["kind", "rematch"], ["at", "9"]]})",
         platform::FirebaseNotification{"Rematch?", "Your friend waits", {{"duels"}}},
         "tallowen-services",
         "https://tallowen.example/?whatsnew",
         {{"kind", "rematch"}, {"at", "9"}}},
        {"notification without channel",
         R"({"notification": {"title": "Hi"}})",
         platform::FirebaseNotification{"Hi", "", std::nullopt},
         "",
         std::nullopt,
         {}},
        {"data only, no sender",
         R"({"data": [["z", "last"], ["a", "first"]]})",
         std::nullopt,
         "",
         std::nullopt,
         {{"z", "last"}, {"a", "first"}}},
        {"sender and link only",
         R"({"from": "studio", "link": "tallowen://duel"})",
         std::nullopt,
         "studio",
         "tallowen://duel",
         {}},
        {"nothing at all", "{}", std::nullopt, "", std::nullopt, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        received.clear();
        EXPECT_EQ(Send(row.body), 1);
        ASSERT_TRUE(PumpUntil([&] { return !received.empty(); }));
        const FirebaseMessage& m = received[0];
        // Presence is asserted before the contents are compared, because the expected notification
        // is dereferenced below.
        ASSERT_EQ(m.notification.has_value(), row.notification.has_value());
        if (m.notification) {
            EXPECT_EQ(m.notification->title, row.notification->title);
            EXPECT_EQ(m.notification->body, row.notification->body);
            ASSERT_EQ(m.notification->android.has_value(), row.notification->android.has_value());
            if (m.notification->android) {
                EXPECT_EQ(m.notification->android->channelId, row.notification->android->channelId);
            }
        }
        EXPECT_EQ(m.from, row.from);
        EXPECT_EQ(m.link, row.link);
        EXPECT_EQ(m.data, row.data);
    }
    EXPECT_TRUE(allOnMain);
    // One token is heard once, however many messages followed it.
    EXPECT_EQ(tokensHeard, std::vector<std::string>{token});
}

TEST_F(MessagingFromServer, DeletingTheTokenStopsMessagesAndTheServicesForgetIt) {
    std::string token = Enable();
    ASSERT_FALSE(token.empty());
    auto deletion = Messaging::DeleteTokenAsync();
    ASSERT_TRUE(PumpUntil([&] { return deletion.IsDone(); }));
    EXPECT_FALSE(deletion.IsFaulted());
    EXPECT_FALSE(Messaging::connected());
    EXPECT_EQ(Send("{}"), 0);
    // Posted directly because Send expects status 200. A message to everyone succeeds with 0
    // deliveries, whereas one addressed to the deleted token is refused with 404.
    auto r = server->Client().Post("/messaging/v1/messages", R"({"token": ")" + token + R"("})");
    EXPECT_EQ(r.status, 404) << "deleted at the services";
    EXPECT_FALSE(fs::exists(fs::path(engine::Application::dataFolder()) / "firebase" / "messaging_token"));

    std::string next = Enable();
    EXPECT_FALSE(next.empty());
    EXPECT_NE(next, token) << "a game that switches messages on again gets a new token";
}

// Messages switched off and on again in quick succession (a settings toggle): each request ends the
// way the last one asked, whichever background job finishes first.
TEST_F(MessagingFromServer, SwitchingOffWhileATokenIsRequestedKeepsNoneAndOpensNothing) {
    // The promise is a gate that fixes the order of events: the token source waits on it, so the
    // deletion is done before the token exists. A shared_future can be copied into the lambda,
    // which a plain future cannot.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    Messaging::SetTokenSource([this, released] {
        released.wait();
        return server->Client().Post("/messaging/v1/tokens", "{}").json().value("token", "");
    });
    auto request = Messaging::GetTokenAsync();
    auto deletion = Messaging::DeleteTokenAsync();
    ASSERT_TRUE(PumpUntil([&] { return deletion.IsDone(); }));
    release.set_value();
    ASSERT_TRUE(PumpUntil([&] { return request.IsDone(); }));
    // The token that arrives late is thrown away: the request ends faulted, no handler hears of it
    // and no file is written.
    EXPECT_TRUE(request.IsFaulted());
    EXPECT_EQ(Messaging::CurrentToken(), "");
    EXPECT_TRUE(tokensHeard.empty());
    EXPECT_FALSE(fs::exists(fs::path(engine::Application::dataFolder()) / "firebase" / "messaging_token"));
    // Here the full 500 ms are meant to pass, which gives a channel opened by mistake the time to
    // show itself.
    EXPECT_FALSE(PumpUntil([] { return Messaging::connected(); }, 500));
}

TEST_F(MessagingFromServer, SwitchingOffAndOnAtOnceLeavesTheNewChannelOpen) {
    ASSERT_FALSE(Enable().empty());
    // The queue is not run between the two calls, so the deletion's completion must not close what
    // the later request opens.
    auto deletion = Messaging::DeleteTokenAsync();
    auto request = Messaging::GetTokenAsync();
    ASSERT_TRUE(PumpUntil([&] { return deletion.IsDone() && request.IsDone(); }));
    ASSERT_FALSE(request.IsFaulted());
    EXPECT_TRUE(PumpUntil([] { return Messaging::connected(); }));
    EXPECT_EQ(Send("{}"), 1);
}

TEST_F(MessagingFromServer, TheChannelComesBackAfterTheServerRestarts) {
    auto options = ServerFixture::TestOptions();
    // A folder of the test's own, because the store has to outlive the first server. It is emptied
    // beforehand so that leftovers of an earlier run play no part.
    options.dataDir = server->dataDir() + "-kept";
    fs::remove_all(options.dataDir);
    server = std::make_unique<ServerFixture>(options);
    ASSERT_TRUE(server->started());
    // The port is read back and kept in the options, so the second server comes up where the
    // client is already trying.
    options.port = server->port();
    platform::cloud::CloudServices::SetAddress(Address(*server));
    ASSERT_FALSE(Enable().empty());
    ASSERT_EQ(Messaging::timesConnected(), 1);

    server.reset();  // going away closes the game's socket
    // The loss has to be seen first; otherwise the later wait for connected() could be satisfied
    // by the old connection.
    ASSERT_TRUE(PumpUntil([] { return !Messaging::connected(); }));
    server = std::make_unique<ServerFixture>(options);  // the same port and store
    ASSERT_TRUE(server->started()) << server->error();
    // The bound leaves room for retries: by the backoff table the first three pauses add up to at
    // most 0.5 + 1 + 2 = 3.5 seconds.
    ASSERT_TRUE(PumpUntil([] { return Messaging::connected(); }, 5000));
    EXPECT_EQ(Messaging::timesConnected(), 2);
    received.clear();
    EXPECT_EQ(Send(R"({"from": "after the restart"})"), 1);
    ASSERT_TRUE(PumpUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received[0].from, "after the restart");
    server.reset();
    Messaging::Disconnect();
    fs::remove_all(options.dataDir);
}

TEST_F(MessagingFromServer, ATokenTheServicesNoLongerKnowIsReplaced) {
    Messaging::ResetForTests();  // the file is read afresh at the next request
    Listen();
    fs::path file = fs::path(engine::Application::dataFolder()) / "firebase" / "messaging_token";
    fs::create_directories(file.parent_path());
    // As long as an issued token, 43 characters, but unknown to this server.
    std::string stale(43, 'Q');  // kept from a server whose store is gone
    std::ofstream(file) << stale;
    auto task = Messaging::GetTokenAsync();
    ASSERT_TRUE(PumpUntil([&] { return Messaging::connected(); }));
    // The kept token is announced first, then its replacement. The file must end up holding the
    // second one, or the next run would start from the stale token again.
    ASSERT_EQ(tokensHeard.size(), 2u);
    EXPECT_EQ(tokensHeard[0], stale);
    EXPECT_NE(tokensHeard[1], stale);
    EXPECT_EQ(Messaging::CurrentToken(), tokensHeard[1]);
    std::ifstream in(file);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, tokensHeard[1]);
    EXPECT_EQ(Send("{}"), 1);
}

// The shared services were replaced by others at another address: the channel moves there, with a
// token of the new server's.
TEST_F(MessagingFromServer, TheChannelFollowsTheServicesToTheirNewAddress) {
    std::string first = Enable();
    ASSERT_FALSE(first.empty());
    // The first server keeps running, so the move has to come from FollowServices and not from a
    // lost connection.
    ServerFixture moved;
    ASSERT_TRUE(moved.started()) << moved.error();
    platform::cloud::CloudServices::MoveTo(Address(moved));
    Messaging::FollowServices();
    // connected() alone could still describe the old channel, so the second token is awaited as
    // well.
    ASSERT_TRUE(PumpUntil([&] { return tokensHeard.size() == 2 && Messaging::connected(); }));
    EXPECT_NE(tokensHeard[1], first);
    EXPECT_EQ(Messaging::CurrentToken(), tokensHeard[1]);
    auto r = moved.Client().Post("/messaging/v1/messages", R"({"from": "the new services"})");
    EXPECT_EQ(r.json().value("delivered", -1), 1) << r.body;
    ASSERT_TRUE(PumpUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received[0].from, "the new services");
    // `moved` is destroyed at the end of this test, before TearDown runs, so the channel is closed
    // here.
    Messaging::Disconnect();
}

// The upper end is 0.5 * 2^attempt seconds, capped at 30, and the jitter picks a point between
// half of that and the whole. Attempt 5 gives 16, so 8 to 16; attempt 6 would give 32, is cut to
// 30 and yields 15 to 30. Attempt 40 checks that a long outage stays at the cap and does not
// overflow.
TEST(MessagingBackoff, DoublesFromHalfASecondToThirtyWithJitter) {
    struct Row {
        int attempt;
        double low, high;
    };
    const Row rows[] = {{0, 0.25, 0.5}, {1, 0.5, 1.0},   {2, 1.0, 2.0},
                        {5, 8.0, 16.0}, {6, 15.0, 30.0}, {40, 15.0, 30.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.attempt);
        EXPECT_DOUBLE_EQ(platform::MessagingChannel::BackoffSeconds(row.attempt, 0.0), row.low);
        EXPECT_DOUBLE_EQ(platform::MessagingChannel::BackoffSeconds(row.attempt, 1.0), row.high);
        double mid = platform::MessagingChannel::BackoffSeconds(row.attempt, 0.5);
        EXPECT_GT(mid, row.low);
        EXPECT_LT(mid, row.high);
    }
}

// A field of the wrong kind refuses the whole frame; nothing is passed on in part. Leaving a field
// out is fine, but a link that is present and null is not. Each refusal must also fill in the
// reason.
TEST(MessagingFrames, FramesThatAreNotMessagesAreRefusedWithAReason) {
    struct Row {
        const char* name;
        std::string frame;
        bool ok;
    };
    const Row rows[] = {
        {"a full message",
         R"({"notification": {"title": "t", "body": "b"}, "from": "f", "data": [["k", "v"]]})", true},
        {"not JSON", "{\"from\": ", false},
        {"not an object", "[1]", false},
        {"title not a text", R"({"notification": {"title": 1}})", false},
        {"android not an object", R"({"notification": {"android": "x"}})", false},
        {"data as an object", R"({"data": {"k": "v"}})", false},
        {"a data pair of three", R"({"data": [["k", "v", "w"]]})", false},
        {"nested too deep", R"({"data": [[[[[[[[[[[[1]]]]]]]]]]]]})", false},
        {"link not a text", R"({"link": null})", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string why;
        auto m = platform::MessagingChannel::ParseFrame(row.frame, &why);
        EXPECT_EQ(m.has_value(), row.ok) << why;
        if (!row.ok) {
            EXPECT_FALSE(why.empty());
        }
    }
}

}  // namespace
