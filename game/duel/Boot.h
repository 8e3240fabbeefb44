#pragma once
// The boot scene's controller: it waits for a connection, starts analytics, signs in, fetches the
// remote configuration, stops at the update gate when this build is older than the newest published
// one, registers the save keys, settles advert consent and the notification permission, reports the
// step times as "boot_time" and, 0.2 s of real time after "All Ready", plays the screen transition to
// the game scene. See Boot.md for the states.
//
// Two waits are bounded here where the services alone would not be: analytics that never reports
// ready is given up on after analyticsWaitSeconds of real time (the boot goes on without it), and a
// step of the chain that fails shows a short message whose "RetryButton" runs the boot again from the
// start, instead of leaving a bar frozen for good.
#include <string>

#include "engine/ui/kit/Popup.h"
#include "game/GameCommon.h"
#include "game/services/DictionaryExtensionsClass.h"
#include "platform/ScreenTransition.h"

namespace tallowen {

class Boot : public Component {
public:
    Ref<platform::ScreenTransition> transition;
    Prefab updatePopupTemplate;  // a kit popup with a child "OkButton"
    Prefab failedPopupTemplate;  // a kit popup with a child "RetryButton" and a label "Message"
    double BootStartTime = 0;
    double IntermediateTimeValues = 0;
    Dictionary<std::string, double> initializationTimes;  // in the order recorded

    float analyticsWaitSeconds = 10;  // real seconds

    // The store listing this build is published under; the host is a setting (--store-host).
    static inline std::string storeHost = "https://play.google.com";
    static constexpr const char* kStorePath = "/store/apps/details";
    static constexpr const char* kApplicationId = "com.Kelvarin.Tallowen";
    static std::string StoreListingAddress();

    void InitializeFirebase();
    void onFirebaseInitialized();
    void RunAllInits();
    void RecordAndResetIntermediateTime(const std::string& eventName);
    void CheckUserConsent(std::function<void()> endAction);
    void CheckForNotifications(std::function<void()> endAction);
    void TransitionToGameScene();

    // Runs the boot again from its first step; the failure message's retry does this.
    void Restart();

    void Start() override;
    void OnDestroy() override;

private:
    Task<> StartUpChain();
    void ShowUpdateGate(int32_t latest);
    void ShowFailure(const std::string& why);
    void AllReady();
    void BeginBoot();
    bool waitingForAnalytics_ = false;
    int attempt_ = 0;  // a late answer of an earlier attempt is ignored
    Ref<GameObject> failure_;
};

}  // namespace tallowen
