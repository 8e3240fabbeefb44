#pragma once
// A list of colours inside an authoring asset.
#include <vector>

#include "game/GameCommon.h"

namespace tallowen {

struct ColorList {
    std::vector<Color> items;
};

}  // namespace tallowen
