// Weighted distinct combinations: keys, weights, exhaustion and the colour helper, over seeded runs.
#include <gtest/gtest.h>

#include <map>

#include "game/duel/CombinationGenerator.h"

namespace tallowen {
namespace {

// Each call makes new Item objects, so two generators share items only when one list is kept and
// handed to both.
std::vector<ItemPtr> Items(std::initializer_list<std::pair<const char*, int>> list) {
    std::vector<ItemPtr> out;
    for (auto [n, w] : list) out.push_back(std::make_shared<Item>(n, w));
    return out;
}

TEST(CombinationGenerator, ThreeOfThreeColoursHasOneKeyAndThenNoMore) {
    LogCapture log;
    // Three items taken three at a time leave one possible set, so its key can be written down in
    // advance. The draw order may vary, but the key holds the names in ascending order.
    auto result = CombinationGeneratorTester::GetCombinations({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1, 3, 11);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(CombinationGenerator::GetCombinationKey(result[0]), "0000FF-00FF00-FF0000");
    EXPECT_EQ(log.CountContaining("Editor "), 1);
    // The line lists the items in the order drawn, each followed by a blank.
    std::string line = "Editor ";
    for (auto& item : result[0]) line += item->Name + " ";
    EXPECT_TRUE(log.Has(line));

    CombinationGenerator g(Items({{"0000FF", 1}, {"00FF00", 1}, {"FF0000", 1}}), 5);
    EXPECT_EQ(g.GenerateUniqueCombinations(1, 3).size(), 1u);
    // The call before used up the only key, so asking for one more throws instead of returning a
    // short list.
    EXPECT_THROW(g.GenerateUniqueCombinations(1, 3), std::length_error);
}

TEST(CombinationGenerator, LaterCallsNeverRepeatAKeyAndEachCombinationHoldsDistinctItems) {
    CombinationGenerator g(Items({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 1}, {"e", 5}}), 42);
    auto first = g.GenerateUniqueCombinations(6, 2);
    // 5 * 4 / 2 = 10 pairs and 6 + 4 takes them all, so this call must find exactly the four keys
    // left, however light their items are.
    auto second = g.GenerateUniqueCombinations(4, 2);  // 10 pairs in all
    std::set<std::string> keys;
    for (const auto* batch : {&first, &second})
        for (const auto& c : *batch) {
            EXPECT_EQ(c.size(), 2u);
            EXPECT_NE(c[0], c[1]);
            EXPECT_TRUE(keys.insert(CombinationGenerator::GetCombinationKey(c)).second);
        }
    EXPECT_EQ(keys.size(), 10u);
    EXPECT_THROW(g.GenerateUniqueCombinations(1, 2), std::length_error);
    EXPECT_EQ(g.GenerateUniqueCombinations(1, 5).size(), 1u);  // other sizes have their own keys left
}

TEST(CombinationGenerator, ItemsComeInInProportionToTheirWeight) {
    auto items = Items({{"light", 1}, {"heavy", 3}, {"never", 0}, {"negative", -2}});
    CombinationGenerator g(items, 7);
    EXPECT_EQ(g.GetWeightedItemList().size(), 4u);
    std::map<std::string, int> firsts;
    // Single draws may repeat, unlike the unique batches. Weights of zero or less are never drawn,
    // which leaves 1 + 3 = 4 as the total and 3 / 4 = 0.75 as the share of "heavy".
    for (int i = 0; i < 4000; ++i) ++firsts[g.GenerateSingleCombination(1)[0]->Name];
    EXPECT_EQ(firsts.count("never") + firsts.count("negative"), 0u);
    EXPECT_NEAR(firsts["heavy"] / 4000.0, 0.75, 0.03);
    EXPECT_THROW(g.GenerateUniqueCombinations(1, 3), std::invalid_argument);  // only two can be drawn
}

TEST(CombinationGenerator, EqualColoursAreTwoItemsWithOneName) {
    // The two whites are separate items, so three pairs can be drawn, but white with black gives
    // the same key either way. That leaves two keys, and asking for two must return both.
    auto result = CombinationGeneratorTester::GetCombinations({{1, 1, 1}, {1, 1, 1}, {0, 0, 0}}, 2, 2, 3);
    std::set<std::string> keys;
    for (auto& c : result) keys.insert(CombinationGenerator::GetCombinationKey(c));
    EXPECT_EQ(keys, (std::set<std::string>{"000000-FFFFFF", "FFFFFF-FFFFFF"}));
}

TEST(CombinationGenerator, SameSeedSameDraws) {
    auto items = Items({{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}});
    CombinationGenerator x(items, 99), y(items, 99);
    auto a = x.GenerateUniqueCombinations(3, 2), b = y.GenerateUniqueCombinations(3, 2);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(a[i], b[i]);
}

}  // namespace
}  // namespace tallowen
