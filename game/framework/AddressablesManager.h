#pragma once
// Loads remote assets through the addressable asset system and keeps them for the run: one asset by
// typed reference, kept under the caller's name, or every asset of a label, kept under the label and,
// across runs, in a cache file in the data folder named by the caller's hash (the theme catalogue's
// per-label hash). Both loads are routines that the caller starts on a component of its own; a name or
// label already held is answered inside that start, before StartCoroutine returns.
//
// The cache file: the label's records as compact theme JSON joined by "|", UTF-8, no header, written
// once after the first successful download (to a side file, then renamed, so a killed run leaves no
// half file), never rewritten. Its name comes from a downloaded catalogue, so anything but 64
// hexadecimal characters is refused before it reaches a path. A file that cannot be read or holds a
// record that is not a theme object is reported, removed and downloaded afresh.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/GameCommon.h"
#include "game/framework/SceneSingleton.h"
#include "platform/assets/Addressables.h"

namespace tallowen {

class ThemesObject;
class ThemeVariantObject;

using AssetList = std::vector<platform::assets::AssetPtr>;
using AssetListPtr = std::shared_ptr<AssetList>;

// The type name the asset system is asked for; engine::Object asks for whatever the label holds.
template <class T>
const char* AssetTypeName();
template <>
inline const char* AssetTypeName<engine::Object>() {
    return "";
}
template <>
inline const char* AssetTypeName<ThemesObject>() {
    return "ThemesObject";
}
template <>
inline const char* AssetTypeName<ThemeVariantObject>() {
    return "ThemeVariantObject";
}

class AddressablesManager : public Component, public SceneSingleton<AddressablesManager> {
public:
    std::map<std::string, platform::assets::AssetPtr> AddressableHandles_Objects;
    std::map<std::string, AssetListPtr> AddressableHandles_ObjectsList;

    void Awake() override;

    // Loads one asset; `successCallback` gets it as a T (none when the kept object is no T).
    template <class T>
    Routine LoadAssetReferenceAsync(std::string assetName,
                                    const platform::assets::AssetReference* assetReference,
                                    std::function<void(float)> progressCallback,
                                    std::function<void(std::shared_ptr<T>)> successCallback,
                                    std::function<void()> errorCallback) {
        return LoadReference(
            std::move(assetName), assetReference, std::move(progressCallback),
            [successCallback](platform::assets::AssetPtr a) {
                if (successCallback) successCallback(std::dynamic_pointer_cast<T>(a));
            },
            std::move(errorCallback), successCallback != nullptr);
    }

    // Loads every asset of a label, asking the asset system for T; the list handed back holds theme
    // records when it came from the cache file, whatever T is.
    template <class T>
    Routine LoadAssetByLabelAsync(std::string labelName, std::string hash,
                                  std::function<void(float)> progressCallback,
                                  std::function<void(AssetListPtr)> successCallback,
                                  std::function<void()> errorCallback) {
        return LoadLabel(std::move(labelName), std::move(hash), AssetTypeName<T>(),
                         std::move(progressCallback), std::move(successCallback), std::move(errorCallback));
    }

    // A cache file name the loader accepts: exactly 64 hexadecimal characters.
    static bool IsCacheFileName(const std::string& hash);

private:
    Routine LoadReference(std::string assetName, const platform::assets::AssetReference* reference,
                          std::function<void(float)> progress,
                          std::function<void(platform::assets::AssetPtr)> success,
                          std::function<void()> error, bool hasSuccess);
    Routine LoadLabel(std::string labelName, std::string hash, std::string type,
                      std::function<void(float)> progress, std::function<void(AssetListPtr)> success,
                      std::function<void()> error);
};

}  // namespace tallowen
