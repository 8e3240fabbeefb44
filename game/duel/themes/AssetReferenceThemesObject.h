#pragma once
// The typed reference through which the customisation screen names the theme catalogue asset.
#include <string>

#include "platform/assets/Addressables.h"

namespace tallowen {

class ThemesObject;

class AssetReferenceThemesObject : public platform::assets::AssetReference {
public:
    explicit AssetReferenceThemesObject(std::string guid) : AssetReference(std::move(guid)) {}
    const char* AssetType() const override { return "ThemesObject"; }
};

}  // namespace tallowen
