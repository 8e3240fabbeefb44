/*
 * Checks that an event logged through Analytics ends up in two places: the in-memory list that
 * Events() returns and one JSON line appended to the current event file. Analytics keeps its state
 * in statics, so the fixture starts each test with a removed file, a newly set path and an emptied
 * list. The tests log first, then compare the list with what ReadLines parses back. Later tests
 * make the file hard to write (no such directory, a torn tail, a full disk) and count the warnings
 * with a LogCapture that must exist before the events are logged.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "platform/Analytics.h"

using platform::Analytics;
using platform::AnalyticsParameter;

namespace {
// Doubles as a check that lines are whole: parse throws on text that is not JSON, which fails the
// calling test. A file that cannot be opened gives an empty vector, because the first getline
// fails.
std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

struct AnalyticsFixture : ::testing::Test {
    std::string file = engine::Application::persistentDataPath() + "/analytics-test.jsonl";
    void SetUp() override {
        // Lines left by an earlier run would be counted too, as LogEvent appends.
        std::filesystem::remove(file);
        Analytics::SetEventFile(file);
        Analytics::ClearEvents();
    }
    void TearDown() override { Analytics::SetEventFile(""); }
};
}  // namespace

TEST_F(AnalyticsFixture, KeepsEventsAndAppendsThemAsTypedJsonLines) {
    Analytics::LogEvent("customize_click");
    // The quote inside the text checks that strings are escaped on the way out and come back
    // unchanged.
    Analytics::LogEvent("mixed", {AnalyticsParameter::Text("s", "x\"y"), AnalyticsParameter::Integer("i", 1),
                                  AnalyticsParameter::Double("d", 1.0)});
    Analytics::LogEvent("empty", {});
    ASSERT_EQ(Analytics::Events().size(), 3u);
    // An event logged without a list differs from one logged with an empty list: the first has no
    // "parameters" key in its line, the second has an empty one.
    EXPECT_FALSE(Analytics::Events()[0].withParameters);
    EXPECT_TRUE(Analytics::Events()[2].withParameters);

    auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "customize_click");
    EXPECT_FALSE(lines[0].contains("parameters"));
    auto& params = lines[1]["parameters"];
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0]["string"], "x\"y");
    EXPECT_TRUE(params[1]["long"].is_number_integer());
    EXPECT_TRUE(params[2]["double"].is_number_float());  // 1.0 stays a double, not the integer 1
    EXPECT_TRUE(lines[2]["parameters"].empty());
}

TEST_F(AnalyticsFixture, TextThatIsNotUtf8DoesNotLoseTheEvent) {
    // The bytes 0xff and 0xfe never occur in UTF-8, and the JSON library's dump throws on such
    // text by default, so the writer has to handle it for the line to appear.
    Analytics::LogEvent("bad", {AnalyticsParameter::Text("s", std::string("\xff\xfe", 2))});
    EXPECT_EQ(ReadLines(file).size(), 1u);
}

TEST_F(AnalyticsFixture, EventsFromManyThreadsAreAllKeptWhole) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            // Eight threads with 50 events each make the 400 expected below; n differs for each
            // event, running from 700 to 749 on the last thread.
            for (int i = 0; i < 50; ++i)
                Analytics::LogEvent("ad_impression", {AnalyticsParameter::Integer("n", t * 100 + i)});
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(Analytics::Events().size(), 400u);
    EXPECT_EQ(ReadLines(file).size(), 400u);  // every line parses: no interleaving
}

TEST_F(AnalyticsFixture, UnwritableFileWarnsOnceAndStillKeepsEvents) {
    Analytics::SetEventFile("/nonexistent-dir/x/events.jsonl");
    // Both failing writes happen while the capture is alive, yet one message is expected: the
    // warning is given per file, not per event.
    engine::LogCapture log;
    Analytics::LogEvent("a");
    Analytics::LogEvent("b");
    EXPECT_EQ(Analytics::Events().size(), 2u);
    EXPECT_EQ(log.CountContaining("Analytics: cannot write events to /nonexistent-dir/x/events.jsonl"), 1);
}

TEST_F(AnalyticsFixture, ATornLastLineIsCutBeforeTheNextAppend) {
    struct Case {
        const char* what;
        std::string before;  // the file as a crash left it
        size_t linesKept;
    };
    const std::vector<Case> cases = {
        {"torn after whole lines", "{\"event\":\"a\"}\n{\"event\":\"b\"}\n{\"event\":\"c\",\"par", 2},
        {"one torn line only", "{\"event\":\"a\",\"par", 0},
        {"a torn line longer than a read block", "{\"event\":\"a\"}\n{\"x\":\"" + std::string(10000, 'y'), 1},
        {"sound already", "{\"event\":\"a\"}\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before Analytics looks at it; trunc drops the lines of the previous case.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.before;
        Analytics::SetEventFile(file);  // as a new start finds it
        engine::LogCapture log;
        Analytics::LogEvent("next");
        Analytics::LogEvent("after");
        auto lines = ReadLines(file);  // throws on a line that isn't JSON
        ASSERT_EQ(lines.size(), c.linesKept + 2);
        EXPECT_EQ(lines[c.linesKept]["event"], "next");
        // A missing final newline is what marks a torn line. Two events follow, but the cut is
        // reported once.
        EXPECT_EQ(log.CountContaining("Analytics: cut a torn last line"), c.before.back() != '\n' ? 1 : 0);
    }
}

// A real full disk: a small tmpfs of our own, which needs root to mount.
TEST_F(AnalyticsFixture, AFullDiskLeavesOnlyWholeLinesAndIsSaidOnce) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs to fill a disk needs root";
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's mount point.
    fs::path disk = fs::temp_directory_path() / ("tallowen-analytics-" + std::to_string(getpid()));
    fs::create_directories(disk);
    ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k"), 0);
    const std::string events = (disk / "events.jsonl").string();
    Analytics::SetEventFile(events);
    Analytics::LogEvent("first");  // the file's first page is in use from here on
    {
        std::FILE* f = std::fopen((disk / "filler").c_str(), "w");
        ASSERT_NE(f, nullptr);
        // Without buffering, fwrite's result shows at once whether the disk took the block; a
        // buffered write could seem to succeed and fail later, at the flush.
        std::setvbuf(f, nullptr, _IONBF, 0);
        std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
        }
        std::fclose(f);
    }
    engine::LogCapture log;
    const std::string padding(150, 'p');
    // The padding alone comes to 60 * 150 = 9000 bytes, more than two pages of 4096, so the early
    // events fit and later ones are refused.
    for (int i = 0; i < 60; ++i)  // more than the rest of the first page holds
        Analytics::LogEvent("full",
                            {AnalyticsParameter::Integer("i", i), AnalyticsParameter::Text("pad", padding)});
    EXPECT_EQ(log.CountContaining("Analytics: cannot write events to " + events), 1);
    fs::remove(disk / "filler");
    Analytics::LogEvent("space again");

    std::vector<nlohmann::json> lines;
    EXPECT_NO_THROW(lines = ReadLines(events));
    ASSERT_GE(lines.size(), 3u);
    // With nothing refused there would be 62 lines: "first", the 60 padded events and "space
    // again".
    EXPECT_LT(lines.size(), 62u);  // some were refused
    EXPECT_EQ(lines.front()["event"], "first");
    EXPECT_EQ(lines.back()["event"], "space again");
    for (size_t i = 1; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i]["parameters"][0]["long"], i - 1);
    Analytics::SetEventFile("");
    // MNT_DETACH takes the mount out of the tree at once even if a file on it is still open, so
    // the directory can then be removed.
    umount2(disk.c_str(), MNT_DETACH);
    fs::remove_all(disk);
}
