#include "game/services/NotificationManager.h"

#include "engine/Canvas.h"

namespace tallowen {

void NotificationManager::Start() {
    notificationLauncher = GetComponent<ToastLauncher>();
    if (!notificationLauncher) {
        Debug::LogError("NotificationManager: no toast launcher on its object");
        return;
    }
    notificationLauncher->canvas = SceneCanvas();
    notificationLauncher->animation = ToastLauncher::Animation::SlideFromTop;
    notificationLauncher->position = ToastLauncher::Position::TopMiddle;
    notificationLauncher->duration = 1;
}

Canvas* NotificationManager::SceneCanvas() const {
    // The first live canvas of the loaded scenes, preferring one of this object's own scene: a canvas
    // kept across scene loads may be the screen transition's fade, which goes once the fade is done.
    for (Canvas* c : Canvas::all())
        if (c->gameObject()->scene() == gameObject()->scene()) return c;
    return Canvas::all().empty() ? nullptr : Canvas::all().front();
}

void NotificationManager::Show(const Prefab& templ, const char* title, const char* message) {
    if (!notificationLauncher) {
        Debug::LogError("NotificationManager: toasts are not ready");
        return;
    }
    // The canvas taken at the start may have gone since; a toast then goes on the one there is now.
    if (!notificationLauncher->canvas) notificationLauncher->canvas = SceneCanvas();
    notificationLauncher->toastTemplate = templ;
    notificationLauncher->title = title;
    notificationLauncher->message = message;
    notificationLauncher->Show();
}

void NotificationManager::NotifyInfo_EmailIsShared() {
    Show(success, "Success", "Email is shared");
}
void NotificationManager::NotifyInfo_EmailIsNotShared() {
    Show(error, "Error", "Email is not shared");
}
void NotificationManager::NotifyInfo_GameIsShared() {
    Show(success, "Success", "Game link is shared");
}
void NotificationManager::NotifyInfo_GameIsNotShared() {
    Show(error, "Error", "Game link is not shared");
}
void NotificationManager::NotifyInfo_NoOnlineGameToJoin() {
    Show(error, "Error", "No online game to join");
}
void NotificationManager::NotifyInfo_OnlineGameNotCreated() {
    Show(error, "Error", "Could not start an online game");
}
void NotificationManager::NotifyInfo_OpponentLeft() {
    Show(error, "Error", "The other player left");
}
void NotificationManager::NotifyInfo_CustomizationIsApplied() {
    Show(success, "Success", "Customization is applied");
}

}  // namespace tallowen
