// The notification question of FirebaseManager, kept apart from the analytics events.
#include "game/framework/PopupManager.h"
#include "game/services/FirebaseManager.h"

namespace tallowen {

void FirebaseManager::AskNotificationPermission(const std::string& source, std::function<void(int)> action) {
    SendEvent_NotificationPrompt(source);
    PopupManager* popups = PopupManager::Instance();
    if (!popups) {
        // Nobody can be asked: the answer is no, so the caller still hears once.
        if (action) action(0);
        return;
    }
    popups->OpenPopup_NotificationPopup(std::move(action));
}

void FirebaseManager::EnableNotifications() {
    Debug::Log("FirebaseManager: EnableNotifications");
    SendEvent_NotificationEnabled();
}

}  // namespace tallowen
