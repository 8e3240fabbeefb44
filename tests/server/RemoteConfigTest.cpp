/*
 * Covers the three parts of remote configuration: comparing version strings, refusing a faulty
 * file with an error that names the fault, and choosing settings for a player. The last builds on
 * the first, since rules can be bounded by version as well as by play count.
 */
#include <gtest/gtest.h>

#include "server/RemoteConfig.h"

namespace services {
namespace {

TEST(RemoteConfigVersions, ComparePartByPart) {
    // Parts compare as numbers: 9 is below 10, though as text 1.9 would sort after 1.10.
    EXPECT_LT(CompareVersions("1.9", "1.10"), 0);
    EXPECT_LT(CompareVersions("1.60", "1.61"), 0);
    // A missing part counts as 0.
    EXPECT_EQ(CompareVersions("1.61", "1.61.0"), 0);
    EXPECT_GT(CompareVersions("2", "1.99"), 0);
    EXPECT_LT(CompareVersions("", "0.1"), 0);
    EXPECT_NE(CompareVersions("1.6a", "1.6b"), 0);
}

struct BadFile {
    const char* name;
    const char* json;
    // A fragment that must occur in the error message.
    const char* says;
};
void PrintTo(const BadFile& b, std::ostream* os) {
    *os << b.name;
}

class RemoteConfigFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(RemoteConfigFile, FaultsAreNamed) {
    std::string error;
    EXPECT_FALSE(RemoteConfig::FromJson(Json::parse(GetParam().json), &error));
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

// Rules are numbered from 1 in messages, so the first one is reported as rule 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteConfigFile,
    ::testing::Values(
        BadFile{"NoEnvironments", R"({})", "environments"},
        BadFile{"SettingIsAnObject", R"({"environments":{"e":{"settings":{"A":{}}}}})", "setting A"},
        BadFile{"RuleWithoutWhen", R"({"environments":{"e":{"rules":[{}]}}})", "rule 1"},
        BadFile{"UnknownAttribute", R"({"environments":{"e":{"rules":[{"when":{"level":{"min":1}}}]}}})",
                "unknown attribute level"},
        BadFile{"TextPlayCount", R"({"environments":{"e":{"rules":[{"when":{"playCount":{"min":"1"}}}]}}})",
                "integers"},
        BadFile{"UnknownBound", R"({"environments":{"e":{"rules":[{"when":{"playCount":{"over":1}}}]}}})",
                "unknown bound"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first rule covers 5 to 9 plays; the second needs 8 or more and a version up to 1.60. With 8
// plays on 1.60 both match and the later one sets A to 3. With 10 plays on 1.61 neither does, so A
// stays 1.
TEST(RemoteConfigTargeting, LaterMatchingRulesWinAndBoundsAreInclusive) {
    auto config = RemoteConfig::FromJson(Json::parse(R"({"environments":{"e":{
        "settings": {"A": 1, "B": "base"},
        "rules": [{"when": {"playCount": {"min": 5, "max": 9}}, "settings": {"A": 2}},
                  {"when": {"playCount": {"min": 8}, "versionNumber": {"max": "1.60"}}, "settings": {"A": 3, "B": "old"}}]
    }}})"),
                                         nullptr);
    ASSERT_TRUE(config);
    auto a = [&](int64_t plays, std::string version) {
        return config->SettingsFor("e", {plays, std::move(version)});
    };
    EXPECT_EQ(a(4, "1.61")["A"], 1);
    EXPECT_EQ(a(5, "1.61")["A"], 2);
    EXPECT_EQ(a(9, "1.61")["A"], 2);
    EXPECT_EQ(a(10, "1.61")["A"], 1);
    EXPECT_EQ(a(8, "1.60")["A"], 3);
    EXPECT_EQ(a(8, "1.60")["B"], "old");
    // The play count fits the second rule but the version does not. All conditions of a rule must
    // hold, so B keeps its base value.
    EXPECT_EQ(a(8, "1.61")["B"], "base");
}

}  // namespace
}  // namespace services
