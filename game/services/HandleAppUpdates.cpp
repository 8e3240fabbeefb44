/*
 * Checks for a newer build as soon as the component starts and, when one is available, hands over
 * to a second coroutine that runs the update.
 */
#include "game/services/HandleAppUpdates.h"

namespace tallowen {

void HandleAppUpdates::Awake() {
    BecomeInstance();
}

void HandleAppUpdates::Start() {
    InitializeAndCheckForUpdates();
}

void HandleAppUpdates::OnDestroy() {
    LeaveInstance();
}

void HandleAppUpdates::InitializeAndCheckForUpdates() {
    // Must exist before the coroutine starts, because both coroutines use it unchecked.
    if (!appUpdateManager) appUpdateManager.emplace();
    StartCoroutine(CheckForUpdate());
}

Routine HandleAppUpdates::CheckForUpdate() {
    auto request = appUpdateManager->GetAppUpdateInfo();
    co_await WaitUntil([&request] { return request.IsDone(); });
    if (!request.IsSuccessful()) {
        Debug::LogError(std::string("HandleAppUpdates Error : ") +
                        platform::AppUpdateErrorCodeName(request.Error()));
        co_return;
    }
    platform::AppUpdateInfo info = request.GetResult().value_or(platform::AppUpdateInfo{});
    // Every other availability value takes the else branch and is logged as no update.
    if (info.availability == platform::UpdateAvailability::UpdateAvailable) {
        Debug::Log(std::string("HandleAppUpdates : Update Available ") +
                   platform::UpdateAvailabilityName(info.availability));
        StartCoroutine(
            StartImmediateUpdate(info, platform::AppUpdateOptions::ImmediateAppUpdateOptions(false)));
    } else {
        Debug::Log("HandleAppUpdates : No update available");
    }
}

// Takes its arguments by value because CheckForUpdate does not wait for it: the info there is gone
// while this coroutine still runs.
Routine HandleAppUpdates::StartImmediateUpdate(platform::AppUpdateInfo info,
                                               platform::AppUpdateOptions options) {
    auto update = appUpdateManager->StartUpdate(info, options);
    co_await WaitUntil([&update] { return update.IsDone(); });
}

}  // namespace tallowen
