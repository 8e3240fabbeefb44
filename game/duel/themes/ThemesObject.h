#pragma once
// The theme catalogue, delivered as one remote asset.
#include <memory>
#include <vector>

#include "engine/DataAsset.h"
#include "game/duel/themes/ThemeData.h"

namespace tallowen {

class ThemesObject : public engine::DataAsset {
public:
    std::vector<ThemeData> themes;
};

using ThemesObjectPtr = std::shared_ptr<ThemesObject>;

}  // namespace tallowen
