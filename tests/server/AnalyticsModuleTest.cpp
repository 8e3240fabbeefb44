// Analytics intake over HTTP and the events listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "server/AnalyticsModule.h"
#include "server/ServerFixture.h"
#include "server/Tools.h"

namespace services::test {
namespace {

// Uploads batches of events over HTTP and reads them back with ListEvents, which opens the data
// directory while the server is running. SetUp signs in one anonymous player for each test, and
// Upload sends that session token along; the last test posts without it. Batch wraps events under
// an id, by which the server recognises a repeat. The listing has one line for each event, so the
// tests count line ends to learn how many were stored.
class AnalyticsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // The base SetUp has to come first, as the client is used here. Without a token in the
        // reply this stays empty, and the uploads that follow fail.
        token = client.Post("/auth/v1/anonymous", "").json().value("sessionToken", "");
    }
    HttpReply Upload(const Json& body) { return client.Post("/analytics/v1/events", body.dump(), token); }
    std::string Listing(int limit = 100) {
        std::ostringstream out, err;
        EXPECT_EQ(ListEvents(fixture.dataDir(), limit, out, err), 0) << err.str();
        return out.str();
    }
    std::string token;
};

// An empty vector becomes an empty array, not null, which the test of the 1 to 500 limit relies
// on.
Json Batch(const std::string& id, std::vector<Json> events) {
    return Json{{"batchId", id}, {"events", events}};
}

TEST_F(AnalyticsTest, BatchesAreStoredOnceAndListedInOrder) {
    // The second event carries no time: the field may be left out.
    auto first = Upload(Batch("b1", {{{"name", "level_start"}, {"time", 1000}, {"params", {{"mode", "bot"}}}},
                                     {{"name", "level_end"}, {"params", {{"winner", 1}, {"secs", 12.5}}}}}));
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.json()["accepted"], 2);
    EXPECT_EQ(first.json()["duplicate"], false);
    // Same id but other contents: the id alone makes it a duplicate, and its events are dropped.
    auto again = Upload(Batch("b1", {{{"name", "level_start"}}}));
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.json()["duplicate"], true);
    EXPECT_EQ(again.json()["accepted"], 0);

    std::string list = Listing();
    auto start = list.find(R"(level_start {"mode":"bot"})");
    // Keys are listed in alphabetical order: winner was sent first, yet secs is printed first.
    auto end = list.find(R"(level_end {"secs":12.5,"winner":1})");
    EXPECT_NE(start, std::string::npos) << list;
    EXPECT_NE(end, std::string::npos) << list;
    EXPECT_LT(start, end);
    EXPECT_EQ(list.find("level_start", start + 1), std::string::npos) << "the repeated batch added nothing";
    // A limit of 1 keeps the newest event, not the first one stored.
    std::string last = Listing(1);
    EXPECT_EQ(std::count(last.begin(), last.end(), '\n'), 1);
    EXPECT_NE(last.find("level_end"), std::string::npos);
}

TEST_F(AnalyticsTest, MalformedBatchesAre400AndStoreNothing) {
    // Each body is paired with a part of the error it must cause. Positions count from 0, so a
    // good event followed by a bad one is reported as events[1]; 501 events are one more than
    // allowed.
    const std::pair<Json, const char*> cases[] = {
        {Json::array(), "must be an object"},
        {Json{{"events", Json::array({{{"name", "a"}}})}}, "batchId"},
        {Batch("has space", {{{"name", "a"}}}), "batchId"},
        {Batch("b", {}), "events must be an array of 1 to 500"},
        {Batch("b", std::vector<Json>(501, Json{{"name", "a"}})), "1 to 500"},
        {Batch("b", {Json{{"name", "bad-name"}}}), "events[0]: name"},
        {Batch("b", {Json{{"name", "a"}}, Json{{"name", 3}}}), "events[1]: name"},
        {Batch("b", {Json{{"name", "a"}, {"time", -5}}}), "time"},
        {Batch("b", {Json{{"name", "a"}, {"time", "now"}}}), "time"},
        {Batch("b", {Json{{"name", "a"}, {"params", {{"k", Json::array()}}}}}),
         "param k must be a text or a number"},
        {Batch("b", {Json{{"name", "a"}, {"params", {{"k", nullptr}}}}}), "param k"},
        {Batch("b", {Json{{"name", "a"}, {"params", {{"k", std::string(300, 'x')}}}}}), "longer than 256"},
    };
    for (auto& [body, reason] : cases) {
        auto r = Upload(body);
        // Cut to 200 characters because the body with 501 events would flood the report.
        EXPECT_EQ(r.status, 400) << body.dump().substr(0, 200);
        EXPECT_NE(r.json().value("error", "").find(reason), std::string::npos) << r.body;
    }
    EXPECT_EQ(Upload(Batch("ok", {{{"name", "fine"}}})).status, 200) << "still serving";
    std::string list = Listing();
    // One row held a good event beside a bad one; a count of 1 shows that such a batch is refused
    // whole.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 1) << "only the good batch was stored:\n" << list;
}

TEST_F(AnalyticsTest, IntakeNeedsASession) {
    // Posts directly instead of through Upload, which would add the token.
    EXPECT_EQ(client.Post("/analytics/v1/events", Batch("b", {{{"name", "a"}}}).dump()).status, 401);
    std::ostringstream out, err;
    // An empty store is no error: the result is 0 and the text says so.
    EXPECT_EQ(ListEvents(fixture.dataDir(), 10, out, err), 0);
    EXPECT_EQ(out.str(), "no events\n");
}

}  // namespace
}  // namespace services::test
