#pragma once
// Every analytics event of the game leaves through here: one named method per event fills the
// parameters under fixed keys, and SendEvent_Internal converts them for the SDK and logs the event.
// The sending path keeps no state and makes no engine call besides logging, so the ads SDK may send
// from its own thread.
#include <functional>
#include <string>
#include <vector>

#include "game/GameCommon.h"
#include "game/framework/SceneSingleton.h"
#include "game/services/DictionaryExtensionsClass.h"
#include "platform/Analytics.h"

namespace tallowen {

class FirebaseManager : public Component, public SceneSingleton<FirebaseManager> {
public:
    void SendEvent_LevelStart(bool botGame);
    void SendEvent_LevelEnd(double levelTime);
    void SendEvent_CustomizeClick();
    void SendEvent_CustomizeCustom();
    void SendEvent_CustomizePreview(const std::string& variantType);
    void SendEvent_CustomizeApply(const std::string& variantType, const std::string& variantName);
    void SendEvent_AdNotAvailableToShow(const AnalyticsParameters& keyValues);
    void SendEvent_AdImpression(const AnalyticsParameters& keyValues);
    void SendEvent_AdClicked(const AnalyticsParameters& keyValues);
    void SendEvent_AdFailure(const AnalyticsParameters& keyValues);
    void SendEvent_ShowWelcome(const std::string& version);
    void SendEvent_ShowHowToPlay(const std::string& version);
    void SendEvent_ShowUpdateAvailable(const std::string& version);
    void SendEvent_NotificationPrompt(const std::string& source);
    void SendEvent_NotificationEnabled();
    void SendEvent_NotificationDisabled();
    void SendEvent_AppReviewPrompt();
    void SendEvent_ShareFeedback();
    void SendEvent_ShareGamelink(const std::string& shareTarget);
    void SendEvent_BootTimes(const AnalyticsParameters& keyValues);

    // Asks whether notifications may be switched on and calls `action` once with 1 (yes) or 0. Only
    // the game's own question popup asks; no system permission is asked for.
    void AskNotificationPermission(const std::string& source, std::function<void(int)> action);
    // Switches push messaging on; it only reports that it did.
    void EnableNotifications();

    // An event by name alone.
    void SendEvent_Internal(const std::string& eventName);
    // An event with parameters, even an empty set.
    void SendEvent_Internal(const std::string& eventName, const AnalyticsParameters& parameters);
    // Text, signed 64-bit integers and doubles pass as they are, booleans as 1 or 0; any other type
    // (null, 32-bit ints, floats, nested values) is logged as unsupported and left out.
    static std::vector<platform::AnalyticsParameter> DictionaryToFirebaseParams(
        const AnalyticsParameters& keyValues);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tallowen
