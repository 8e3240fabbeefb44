/*
 * Samples by rejection: a weighted list is drawn from until enough different items are in hand,
 * and a finished combination is dropped if its key was already returned.
 * GenerateUniqueCombinations first counts the keys that can exist and subtracts those used up,
 * because these loops would not end with too few items or keys. The stored keys and the per-size
 * counters grow together and last as long as the generator, so later calls continue from earlier
 * ones. The tester functions turn colours into items and run a fresh generator per call.
 */
#include "game/duel/CombinationGenerator.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <stdexcept>

#include "game/framework/ColorJsonHandler.h"

namespace tallowen {

CombinationGenerator::CombinationGenerator(std::vector<ItemPtr> items_)
    : CombinationGenerator(
          std::move(items_),
          static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

CombinationGenerator::CombinationGenerator(std::vector<ItemPtr> items_, uint64_t seed)
    : items(std::move(items_)), random(seed) {}

// An item stands in the list once per unit of weight, so an even pick over the list is a weighted
// one: weights 3 and 1 give chances of 3/4 and 1/4. Null items and weights of 0 or less add no
// entry.
std::vector<ItemPtr> CombinationGenerator::GetWeightedItemList() const {
    std::vector<ItemPtr> weighted;
    for (const auto& item : items)
        if (item)
            for (int i = 0; i < item->Weight; ++i) weighted.push_back(item);
    return weighted;
}

// Needs at least numberOfItems distinct items of positive weight. GenerateUniqueCombinations makes
// sure of that through CountPossibleKeys; a direct caller has to do so itself.
Combination CombinationGenerator::GenerateSingleCombination(int numberOfItems) {
    auto weighted = GetWeightedItemList();
    Combination combination;
    if (numberOfItems <= 0) return combination;
    std::uniform_int_distribution<size_t> pick(0, weighted.size() - 1);
    while (combination.size() < static_cast<size_t>(numberOfItems)) {
        const ItemPtr& item = weighted[pick(random)];
        // Compares pointers, not names. Drawing again after a repeat keeps the other items in
        // proportion: with weights A 2, B 1, C 1 and A taken, B and C come next with 1/2 each.
        if (std::find(combination.begin(), combination.end(), item) == combination.end())
            combination.push_back(item);
    }
    return combination;
}

std::string CombinationGenerator::GetCombinationKey(const Combination& combination) {
    std::vector<std::string> names;
    for (const auto& item : combination) names.push_back(item->Name);
    // Makes the key independent of draw order: B then A and A then B both give "A-B".
    std::sort(names.begin(), names.end());
    return fmt::format("{}", fmt::join(names, "-"));
}

uint64_t CombinationGenerator::CountPossibleKeys(int k) const {
    // A negative k would become a huge size in the cast below. k = 0 gives 1, the empty multiset,
    // so the caller tests for 0 items separately.
    if (k < 0) return 0;
    // A key is a multiset of names: from each name take at most as many as there are distinct
    // drawable items carrying it. Count the multisets of size k (the coefficient of x^k in the
    // product of (1 + x + ... + x^c) over the names).
    std::map<std::string, int> perName;
    std::vector<Item*> seen;
    for (const auto& item : items) {
        if (!item || item->Weight <= 0) continue;
        // A pointer listed twice raises the item's chance but cannot enter one combination twice,
        // so it counts once.
        if (std::find(seen.begin(), seen.end(), item.get()) != seen.end()) continue;
        seen.push_back(item.get());
        ++perName[item->Name];
    }
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    // ways[n] is the number of multisets of size n from the names handled so far. For k = 2 with
    // one item G and two items R it goes from 1,0,0 to 1,1,0 after G and 1,2,2 after R: the keys
    // are G-R and R-R.
    std::vector<uint64_t> ways(static_cast<size_t>(k) + 1, 0);
    ways[0] = 1;
    for (const auto& [name, count] : perName) {
        std::vector<uint64_t> next(ways.size(), 0);
        for (size_t have = 0; have < ways.size(); ++have) {
            if (!ways[have]) continue;
            for (int take = 0; take <= count && have + static_cast<size_t>(take) < ways.size(); ++take) {
                uint64_t& slot = next[have + static_cast<size_t>(take)];
                // The room left is compared before adding, since the unsigned sum would wrap
                // round.
                slot = kMax - slot < ways[have] ? kMax : slot + ways[have];
            }
        }
        ways = std::move(next);
    }
    return ways[static_cast<size_t>(k)];
}

std::vector<Combination> CombinationGenerator::GenerateUniqueCombinations(int numberOfCombinations,
                                                                          int numberOfItemsPerCombination) {
    std::vector<Combination> result;
    if (numberOfCombinations <= 0) return result;
    uint64_t possible = CountPossibleKeys(numberOfItemsPerCombination);
    if (numberOfItemsPerCombination <= 0 || possible == 0)
        throw std::invalid_argument(fmt::format("CombinationGenerator: cannot make combinations of {} items",
                                                numberOfItemsPerCombination));
    // Keys already returned are all of this size or of another size; only the ones of this size
    // use up what is left.
    uint64_t used = usedPerSize_[numberOfItemsPerCombination];
    // The min keeps the unsigned subtraction from wrapping. Three items of weight 1 have 3 keys of
    // size 2; after two are returned, a request for 2 throws before any draw and a request for 1
    // goes ahead.
    uint64_t left = possible - std::min(possible, used);
    if (static_cast<uint64_t>(numberOfCombinations) > left)
        throw std::length_error(fmt::format(
            "CombinationGenerator: {} combinations asked for, {} new ones left", numberOfCombinations, left));
    while (result.size() < static_cast<size_t>(numberOfCombinations)) {
        Combination combination = GenerateSingleCombination(numberOfItemsPerCombination);
        std::string key = GetCombinationKey(combination);
        // A known key means a new draw, and redraws become more frequent as fewer keys are left.
        // The counter rises only with a new key, so it matches the stored keys of that size.
        if (!generatedCombinations_.insert(key).second) continue;
        ++usedPerSize_[numberOfItemsPerCombination];
        result.push_back(std::move(combination));
    }
    return result;
}

void CombinationGenerator::PrintCombinations(const std::vector<Combination>& combinations) {
    for (const auto& combination : combinations) {
        std::string line = "Editor ";
        for (const auto& item : combination) {
            line += item->Name;
            line += ' ';
        }
        Debug::Log(line);
    }
}

namespace {
std::vector<ItemPtr> ColorItems(const std::vector<Color>& colors) {
    std::vector<ItemPtr> items;
    for (const auto& c : colors) {
        nlohmann::json name;
        ColorJsonHandler::WriteJson(name, c);
        // Equal colours still become separate items, so a key can hold the same name twice.
        items.push_back(std::make_shared<Item>(name.get<std::string>(), 1));
    }
    return items;
}
}  // namespace

std::vector<Combination> CombinationGeneratorTester::GetCombinations(const std::vector<Color>& colors,
                                                                     int numberOfCombinations,
                                                                     int numberOfItemsPerCombination) {
    // Combinations are distinct within one call only, as the generator and its keys end with it.
    CombinationGenerator generator(ColorItems(colors));
    auto combinations =
        generator.GenerateUniqueCombinations(numberOfCombinations, numberOfItemsPerCombination);
    CombinationGenerator::PrintCombinations(combinations);
    return combinations;
}

std::vector<Combination> CombinationGeneratorTester::GetCombinations(const std::vector<Color>& colors,
                                                                     int numberOfCombinations,
                                                                     int numberOfItemsPerCombination,
                                                                     uint64_t seed) {
    CombinationGenerator generator(ColorItems(colors), seed);
    auto combinations =
        generator.GenerateUniqueCombinations(numberOfCombinations, numberOfItemsPerCombination);
    CombinationGenerator::PrintCombinations(combinations);
    return combinations;
}

}  // namespace tallowen
