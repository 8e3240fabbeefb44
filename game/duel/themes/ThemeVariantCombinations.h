#pragma once
// Authoring asset: player colour combinations and background colours to combine into themes. The game
// neither reads nor writes it.
#include <vector>

#include "engine/DataAsset.h"
#include "game/GameCommon.h"
#include "game/duel/themes/ColorList.h"

namespace tallowen {

class ThemeVariantCombinations : public engine::DataAsset {
public:
    std::vector<ColorList> items;
    std::vector<Color> bgColors;
};

}  // namespace tallowen
