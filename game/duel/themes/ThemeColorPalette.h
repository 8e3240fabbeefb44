#pragma once
// Authoring asset: a palette of colours to pick theme colours from. The game neither reads nor writes it.
#include <string>
#include <vector>

#include "engine/DataAsset.h"
#include "game/GameCommon.h"

namespace tallowen {

class ThemeColorPalette : public engine::DataAsset {
public:
    std::string url = "https://coolors.co/palette/us";  // where the palette was taken from
    std::string hash;
    std::vector<Color> colorObjects;
};

}  // namespace tallowen
