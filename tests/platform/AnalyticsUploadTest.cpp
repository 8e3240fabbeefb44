// The analytics upload against a real intake on loopback: batches accepted once, a batch named
// before a kill sent again without doubling, events sent soon after they are written, waiting while
// there is no session or no server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/Analytics.h"
#include "platform/AnalyticsUpload.h"
#include "platform/cloud/CloudTestSupport.h"
#include "server/Tools.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class AnalyticsUploadTest : public cloud::test::CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        dir = fs::temp_directory_path() / ("tallowen-upload-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        Analytics::SetEventFile((dir / "events.jsonl").string());
        cloud::test::Await(cloud::CloudServices::InitializeAsync());
        cloud::test::Await(cloud::Authentication::Instance().SignInAnonymouslyAsync());
    }
    void TearDown() override {
        Analytics::SetEventFile("");
        fs::remove_all(dir);
        CloudTest::TearDown();
    }
    AnalyticsUpload::Options Options(std::string at = {}) {
        AnalyticsUpload::Options o;
        o.address = at.empty() ? address : at;
        o.eventFile = (dir / "events.jsonl").string();
        o.stateFile = (dir / "upload.json").string();
        o.token = [] { return cloud::Authentication::Instance().SessionToken(); };
        o.batchSize = 2;
        o.timeoutMs = 2000;
        return o;
    }
    std::string Received() {
        std::ostringstream out, err;
        services::ListEvents(server->dataDir(), 1000, out, err);
        return out.str();
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    fs::path dir;
};

TEST_F(AnalyticsUploadTest, EventsGoUpInBatchesOnce) {
    Analytics::LogEvent("level_start", {AnalyticsParameter::Text("game_type", "bot")});
    Analytics::LogEvent("level_end", {AnalyticsParameter::Double("level_time", 12.5)});
    Analytics::LogEvent("app_review_prompt");
    AnalyticsUpload upload(Options());
    auto round = upload.RunOnce();
    EXPECT_EQ(round.accepted, 3u);
    EXPECT_FALSE(round.waiting);
    EXPECT_EQ(upload.RunOnce().accepted, 0u) << "nothing new";
    std::string got = Received();
    EXPECT_EQ(Count(got, R"(level_start {"game_type":"bot"})"), 1) << got;
    EXPECT_EQ(Count(got, R"(level_end {"level_time":12.5})"), 1) << got;
    EXPECT_EQ(Count(got, "app_review_prompt {}"), 1) << got;
}

TEST_F(AnalyticsUploadTest, ABatchAcceptedJustBeforeAKillIsSentAgainAndCountedOnce) {
    Analytics::LogEvent("share_feedback");
    Analytics::LogEvent("share_gamelink", {AnalyticsParameter::Text("share_target", "mail")});
    // A run names its batch on disk, the intake takes it, and the run is killed before it notes so.
    std::ofstream(dir / "upload.json") << nlohmann::json{{"offset", 0}}.dump();
    AnalyticsUpload first(Options());
    auto firstOptions = Options();
    firstOptions.token = [] { return std::string(); };  // named, not yet sent
    EXPECT_TRUE(AnalyticsUpload(firstOptions).RunOnce().waiting);
    std::ifstream in(dir / "upload.json");
    std::stringstream named;
    named << in.rdbuf();
    ASSERT_NE(named.str().find("batchId"), std::string::npos) << named.str();
    EXPECT_EQ(first.RunOnce().accepted, 2u);
    std::ofstream(dir / "upload.json") << named.str();  // the kill: the state as it was before the answer

    AnalyticsUpload next(Options());
    next.RunOnce();
    std::string got = Received();
    EXPECT_EQ(Count(got, "share_feedback"), 1) << got;
    EXPECT_EQ(Count(got, "share_gamelink"), 1) << got;
    EXPECT_EQ(next.RunOnce().accepted, 0u);
}

TEST_F(AnalyticsUploadTest, EventsGoUpSoonAfterTheyAreWrittenAndStopStillSendsTheRest) {
    auto o = Options();
    o.intervalSeconds = 600;  // only a nudge can start a round before the stop
    o.nudgeGapSeconds = 600;  // and only the first: the next one falls inside the gap
    o.quickRounds = 1;
    AnalyticsUpload upload(o);
    upload.Start();
    Analytics::SetWrittenListener([&upload] { upload.Nudge(); });
    Analytics::LogEvent("level_start", {AnalyticsParameter::Text("game_type", "bot")});
    for (int i = 0; i < 300 && Count(Received(), "level_start") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Count(Received(), "level_start"), 1) << "sent without waiting for the interval";

    Analytics::LogEvent("level_end");  // nudged inside the gap: the stop's last round sends it
    upload.Stop();
    Analytics::SetWrittenListener(nullptr);
    std::string got = Received();
    EXPECT_EQ(Count(got, "level_start"), 1) << got;
    EXPECT_EQ(Count(got, "level_end"), 1) << got;
}

TEST_F(AnalyticsUploadTest, AFewBurstsGoUpAsTheyComeAndThenOnceAGap) {
    auto o = Options();
    o.intervalSeconds = 600;
    o.nudgeGapSeconds = 600;
    o.quickRounds = 2;
    AnalyticsUpload upload(o);
    upload.Start();
    Analytics::SetWrittenListener([&upload] { upload.Nudge(); });
    auto sentSoon = [this](const char* event) {
        for (int i = 0; i < 300 && Count(Received(), event) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Count(Received(), event) == 1;
    };
    Analytics::LogEvent("level_start");
    EXPECT_TRUE(sentSoon("level_start"));
    Analytics::LogEvent("level_end");
    EXPECT_TRUE(sentSoon("level_end")) << "the second burst goes at once too";
    Analytics::LogEvent("share_feedback");  // the third falls inside the gap
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Count(Received(), "share_feedback"), 0);
    upload.Stop();
    Analytics::SetWrittenListener(nullptr);
    EXPECT_EQ(Count(Received(), "share_feedback"), 1) << "the stop's last round sends it";
}

TEST_F(AnalyticsUploadTest, EventsLoggedWhileTheServicesAreOutOfReachDoNotEachCostAnAttempt) {
    // An offline match logs event after event: the first nudge tries the services, the rest wait out
    // the gap instead of knocking again at every event.
    auto o = Options(cloud::test::DeadAddress());
    o.intervalSeconds = 600;
    o.nudgeGapSeconds = 600;
    std::atomic<int> attempts{0};
    o.token = [&attempts] {
        ++attempts;
        return cloud::Authentication::Instance().SessionToken();
    };
    AnalyticsUpload upload(o);
    upload.Start();
    Analytics::SetWrittenListener([&upload] { upload.Nudge(); });
    for (int i = 0; i < 6; ++i) {
        Analytics::LogEvent("level_start", {AnalyticsParameter::Text("game_type", "bot")});
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_EQ(attempts.load(), 1);
    Analytics::SetWrittenListener(nullptr);
    upload.Stop();
    EXPECT_EQ(attempts.load(), 2) << "the stop's last round still tries";
}

TEST_F(AnalyticsUploadTest, WaitsWithoutASessionOrAServerAndKeepsEverything) {
    Analytics::LogEvent("notification_enabled");
    auto noToken = Options();
    noToken.token = [] { return std::string(); };
    EXPECT_TRUE(AnalyticsUpload(noToken).RunOnce().waiting);
    EXPECT_TRUE(AnalyticsUpload(Options(cloud::test::DeadAddress())).RunOnce().waiting);
    EXPECT_EQ(Count(Received(), "notification_enabled"), 0);
    EXPECT_EQ(AnalyticsUpload(Options()).RunOnce().accepted, 1u)
        << "the named batch goes once the server is back";
    EXPECT_EQ(Count(Received(), "notification_enabled"), 1);
}

TEST_F(AnalyticsUploadTest, TornAndForeignLinesAreSkippedAndAnUnfinishedLineWaits) {
    {
        std::ofstream f(dir / "events.jsonl");
        f << "{\"event\": \"level_sta\n"  // torn by a crash
          << R"({"event": "bad name!", "timestamp_ms": 1})"
          << "\n"  // the intake would refuse it
          << R"({"event": "level_start", "timestamp_ms": 5, "parameters": [{"name": "t", "string": ")"
          << std::string(300, 'x') << "\"}]}\n"
          << R"({"event": "level_end")";  // still being written: no newline yet
    }
    auto round = AnalyticsUpload(Options()).RunOnce();
    EXPECT_EQ(round.accepted, 1u);
    EXPECT_EQ(round.skipped, 2u);
    std::string got = Received();
    EXPECT_EQ(Count(got, "level_start"), 1);
    EXPECT_EQ(Count(got, std::string(256, 'x')), 1) << "a long text is cut to what the intake takes";
    EXPECT_EQ(Count(got, "level_end"), 0);
}

}  // namespace
}  // namespace platform
