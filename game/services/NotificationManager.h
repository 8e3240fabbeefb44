#pragma once
// Short toasts inside the game about sharing and an applied theme, through the UI kit's toast launcher
// on the same object. Scene controls call the five operations; the scene supplies the six templates.
#include "engine/Scene.h"
#include "engine/ui/kit/ToastLauncher.h"
#include "game/GameCommon.h"
#include "game/framework/SceneSingleton.h"

namespace tallowen {

class NotificationManager : public Component, public SceneSingleton<NotificationManager> {
public:
    Ref<ToastLauncher> notificationLauncher;  // taken when the component starts
    // Scene-set templates, one per kind; only success and error are used.
    Prefab alert, error, help, info, success, warning;

    void Awake() override { BecomeInstance(); }
    void Start() override;

    void NotifyInfo_EmailIsShared();
    void NotifyInfo_EmailIsNotShared();
    void NotifyInfo_GameIsShared();
    void NotifyInfo_GameIsNotShared();
    void NotifyInfo_CustomizationIsApplied();
    // The online buttons' failures, so the player is not left guessing.
    void NotifyInfo_NoOnlineGameToJoin();
    void NotifyInfo_OnlineGameNotCreated();
    void NotifyInfo_OpponentLeft();

private:
    Canvas* SceneCanvas() const;
    void Show(const Prefab& templ, const char* title, const char* message);
};

}  // namespace tallowen
