#pragma once
// Asks the store once, when it starts, whether a newer build is published, and if so opens the
// store's immediate (full-screen) update. The outcome of the update is not observed.
#include <optional>

#include "game/GameCommon.h"
#include "game/framework/SceneSingleton.h"
#include "platform/Store.h"

namespace tallowen {

class HandleAppUpdates : public Component, public SceneSingleton<HandleAppUpdates> {
public:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    std::optional<platform::AppUpdateManager> appUpdateManager;

private:
    void InitializeAndCheckForUpdates();
    Routine CheckForUpdate();
    Routine StartImmediateUpdate(platform::AppUpdateInfo info, platform::AppUpdateOptions options);
};

}  // namespace tallowen
