#pragma once
// The typed reference through which the customisation screen names the theme catalogue asset.
#include <string>

#include "platform/assets/Addressables.h"

namespace tallowen {

class ThemesObject;

// The theme catalogue's identifier in the content the game's services host.
constexpr const char* kThemeCatalogueGuid = "5f0c8e1a-3b7d-4c2e-9a61-0d4b8f27c3e5";

class AssetReferenceThemesObject : public platform::assets::AssetReference {
public:
    explicit AssetReferenceThemesObject(std::string guid) : AssetReference(std::move(guid)) {}
    const char* AssetType() const override { return "ThemesObject"; }
};

}  // namespace tallowen
