#pragma once
// The popup templates of both scenes, built in code, and the one call a scene builder makes to put
// the popup service into its scene.
#include <vector>

#include "game/GameCommon.h"
#include "game/framework/PopupData.h"

namespace tallowen {

// Adds PopupManager (with every template) to `host`, and an EventSystem to route taps to the UI
// when the scene has none yet. The scene still needs its object named "Canvas"; the scene's
// controller calls PopupManager::ResetCanvas when it starts.
void AddPopupService(GameObject* host);

// One template per popup type, in PopupType order.
std::vector<PopupData> PopupTemplateList();
Prefab PopupTemplate(PopupType type);

// Templates opened outside the popup service, in the same look.
Prefab NoInternetDialogTemplate();  // "NoInternetDialog" with "RetryButton"
Prefab UpdatePopupTemplate();       // "UpdatePopup" with "OkButton"; it has no way to close
Prefab BootFailedTemplate();        // "BootFailedPopup" with "Message" and "RetryButton"

}  // namespace tallowen
