/*
 * Watches for one key press and starts a labelled asset load in a coroutine, with callbacks that
 * only log.
 */
#include "game/services/Tests.h"

#include "game/framework/AddressablesManager.h"

namespace tallowen {

void Tests::Update() {
    if (!Input::GetKeyDown(Key::T)) return;
    // Looked up on each press, so a loader that appears later is still found.
    AddressablesManager* loader = AddressablesManager::Instance();
    if (!loader) {
        Debug::LogError("Tests: no asset loader in the scene");
        return;
    }
    StartCoroutine(loader->LoadAssetByLabelAsync<engine::Object>(
        kLabel, kCacheFileName, [](float progress) { Debug::Log(Format("{0}", progress)); },
        [](AssetListPtr) { Debug::Log("success"); }, [] { Debug::Log("error"); }));
}

}  // namespace tallowen
