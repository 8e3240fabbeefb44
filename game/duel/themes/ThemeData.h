#pragma once
// One entry of the theme catalogue: the asset label its variant records come under, their category,
// and the file name of the label's disk cache.
#include <string>

#include "game/duel/themes/VariantType.h"

namespace tallowen {

struct ThemeData {
    std::string name;
    VariantType variantType = VariantType::None;
    std::string hash;
};

}  // namespace tallowen
