#pragma once
// The popup service: opens a popup by copying the scene's template of a type under the bound canvas
// and handing the copy to the UI kit's Popup, and the typed openers that wire each popup's controls
// to their caller's callbacks. It keeps no stack; it remembers only the last advert-waiting popup
// and the last result popup. Main thread only. See PopupManager.md for a popup's life here.
#include <functional>
#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "game/GameCommon.h"
#include "game/framework/PopupData.h"
#include "game/framework/SceneSingleton.h"

namespace tallowen {

class PopupManager : public Component, public SceneSingleton<PopupManager> {
public:
    using Action = std::function<void()>;

    // The live service, or nullptr when none has woken or it has been destroyed.

    Ref<Canvas> m_canvas;              // where new popups go; set by ResetCanvas
    std::vector<PopupData> popupList;  // scene setting; the first entry of a type is used
    Ref<GameObject> adsWaitingPopup;   // the advert-waiting popup opened last
    Ref<GameObject> resultPopup;       // the result popup opened last (none once destroyed)

    void Awake() override;

    // Binds the service to the active object named "Canvas". Without one (or without a canvas
    // component on it) the binding is cleared and an error is logged: popups open nowhere.
    void ResetCanvas();
    // Copies the template of `type` under the canvas, makes it active, scales it to zero and opens
    // it. nullptr, with an error line, when there is no template of that type, no canvas bound, or
    // the template has no Popup.
    GameObject* OpenPopup(PopupType type);

    void OpenPopup_Info();
    void OpenPopup_HowToPlay();
    void OpenPopup_CustomizeCustomInfo();
    void OpenPopup_AdsConsent(std::function<void(bool)> random);
    void OpenPopup_AdsWaiting();
    void ClosePopup_AdsWaiting();
    void OpenPopup_Result(Color playColor, bool botGame, Action retryAction, Action menuAction);
    void OpenPopup_Settings(std::function<void(bool)> toggleMusic, std::function<void(bool)> toggleSound,
                            std::function<void(bool)> toggleNotifications,
                            std::function<void(bool)> toggleTargetedAds);
    void OpenPopup_Difficulty(int currentDifficulty, std::function<void(int)> difficultyAction,
                              Action playAction);
    void OpenPopup_QuitConfirm(Action yesAction);
    void OpenPopup_NotificationPopup(std::function<void(int)> result);
    void OpenPopup_Welcome();
    void OpenPopup_CustomizationPending(std::function<void(int)> result, bool enableAd);
    void OpenPopup_OnlineByCode(std::string code, Action start);

    // The UI kit's close on a popup object, when it still exists.
    static void Close(const Ref<GameObject>& popup);
};

}  // namespace tallowen
