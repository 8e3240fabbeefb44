#pragma once
// Draws distinct random combinations of weighted items: an item comes into a combination with a
// chance in proportion to its weight among those not yet chosen, and no two combinations returned by
// one generator have the same key (their names sorted and joined with "-").
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/GameCommon.h"

namespace tallowen {

// Items are told apart by identity: two items with the same name are still two items.
struct Item {
    Item(std::string name, int weight) : Name(std::move(name)), Weight(weight) {}
    std::string Name;
    int32_t Weight;
};

using ItemPtr = std::shared_ptr<Item>;
using Combination = std::vector<ItemPtr>;

class CombinationGenerator {
public:
    // The items are shared, not copied. Without a seed the generator is seeded from the clock.
    explicit CombinationGenerator(std::vector<ItemPtr> items);
    CombinationGenerator(std::vector<ItemPtr> items, uint64_t seed);

    // Throws std::invalid_argument when a combination of that many items cannot be made, and
    // std::length_error when fewer than `numberOfCombinations` new keys remain: such a request could
    // otherwise never finish.
    std::vector<Combination> GenerateUniqueCombinations(int numberOfCombinations,
                                                        int numberOfItemsPerCombination);
    static void PrintCombinations(const std::vector<Combination>& combinations);

    std::vector<ItemPtr> GetWeightedItemList() const;
    Combination GenerateSingleCombination(int numberOfItems);
    static std::string GetCombinationKey(const Combination& combination);

    const std::set<std::string>& generatedCombinations() const { return generatedCombinations_; }
    // How many different keys combinations of k items can have (saturating at the largest uint64).
    uint64_t CountPossibleKeys(int k) const;

private:
    std::vector<ItemPtr> items;
    std::mt19937_64 random;
    std::set<std::string> generatedCombinations_;
    std::map<int, uint64_t> usedPerSize_;  // keys returned so far, by combination size
};

class CombinationGeneratorTester {
public:
    // One item per colour named RRGGBB (uppercase, weight 1); the combinations are logged and returned.
    static std::vector<Combination> GetCombinations(const std::vector<Color>& colors,
                                                    int numberOfCombinations,
                                                    int numberOfItemsPerCombination);
    static std::vector<Combination> GetCombinations(const std::vector<Color>& colors,
                                                    int numberOfCombinations, int numberOfItemsPerCombination,
                                                    uint64_t seed);
};

}  // namespace tallowen
