/*
 * Pins down how nesting depth is counted in raw JSON text, and how body parsing turns down broken
 * or over-nested input with a reason.
 */
#include <gtest/gtest.h>

#include "server/Json.h"

namespace services {
namespace {

struct DepthCase {
    const char* name;
    std::string text;
    bool within;
};
void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << c.name;
}

class JsonDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(JsonDepth, CountsOnlyBracketsOutsideStrings) {
    EXPECT_EQ(JsonDepthWithin(GetParam().text, 3), GetParam().within);
}

// The limit is 3. AtLimit opens four brackets in a row, [ [ { [, so it is refused, while ThreeDeep
// stops at three. In EscapedQuote the escaped quote leaves the string open, so the brackets after
// it are text. The siblings reach depth two however many there are.
INSTANTIATE_TEST_SUITE_P(Cases, JsonDepth,
                         ::testing::Values(DepthCase{"Flat", R"({"a":1})", true},
                                           DepthCase{"AtLimit", R"([[{"a":[]}]])", false},
                                           DepthCase{"ThreeDeep", R"([[{"a":1}]])", true},
                                           DepthCase{"BracketsInString", R"({"a":"[[[[[[{{{{"})", true},
                                           DepthCase{"EscapedQuote", R"({"a":"\"[[[[[["})", true},
                                           DepthCase{"SiblingsDoNotAdd", R"([[1],[2],[3],[4]])", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonBodyParse, HostileAndBrokenBodiesAreRefusedWithAReason) {
    std::string reason;
    // The brackets balance, so the nesting alone gets this body refused.
    EXPECT_FALSE(ParseJsonBody(std::string(100000, '[') + std::string(100000, ']'), &reason));
    EXPECT_EQ(reason, "JSON nested too deeply");
    EXPECT_FALSE(ParseJsonBody(R"({"a":)", &reason));
    EXPECT_EQ(reason, "invalid JSON");
    EXPECT_FALSE(ParseJsonBody("", &reason));
    auto ok = ParseJsonBody(R"({"a":[1,2]})", &reason);
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)["a"][1], 2);
}

}  // namespace
}  // namespace services
