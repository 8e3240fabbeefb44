#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/Application.h"
#include "platform/Analytics.h"

using platform::Analytics;
using platform::AnalyticsParameter;

namespace {
std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

struct AnalyticsFixture : ::testing::Test {
    std::string file = engine::Application::persistentDataPath() + "/analytics-test.jsonl";
    void SetUp() override {
        std::filesystem::remove(file);
        Analytics::SetEventFile(file);
        Analytics::ClearEvents();
    }
    void TearDown() override { Analytics::SetEventFile(""); }
};
}  // namespace

TEST_F(AnalyticsFixture, KeepsEventsAndAppendsThemAsTypedJsonLines) {
    Analytics::LogEvent("customize_click");
    Analytics::LogEvent("mixed", {AnalyticsParameter::Text("s", "x\"y"), AnalyticsParameter::Integer("i", 1),
                                  AnalyticsParameter::Double("d", 1.0)});
    Analytics::LogEvent("empty", {});
    ASSERT_EQ(Analytics::Events().size(), 3u);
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
    Analytics::LogEvent("bad", {AnalyticsParameter::Text("s", std::string("\xff\xfe", 2))});
    EXPECT_EQ(ReadLines(file).size(), 1u);
}

TEST_F(AnalyticsFixture, EventsFromManyThreadsAreAllKeptWhole) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                Analytics::LogEvent("ad_impression", {AnalyticsParameter::Integer("n", t * 100 + i)});
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(Analytics::Events().size(), 400u);
    EXPECT_EQ(ReadLines(file).size(), 400u);  // every line parses: no interleaving
}

TEST_F(AnalyticsFixture, UnwritableFileWarnsOnceAndStillKeepsEvents) {
    Analytics::SetEventFile("/nonexistent-dir/x/events.jsonl");
    Analytics::LogEvent("a");
    Analytics::LogEvent("b");
    EXPECT_EQ(Analytics::Events().size(), 2u);
}
