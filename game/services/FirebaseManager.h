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
#include "platform/Firebase.h"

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

    // Starts the SDK once: the dependency check runs in the background, its outcome on the main
    // thread; when everything is available FIREBASE_INITIALIZED is raised.
    void InitializeFirebase();
    // The notification dialogue: the game's question, then the system's request, or the app's
    // settings screen once the system will not ask again. Calls `action` once, with 1 when
    // notifications may go on, 0 otherwise. Never writes "notifications_on" itself.
    void AskNotificationPermission(const std::string& source, std::function<void(int)> action);
    static bool WasNotificationAlreadyGranted();
    // Opens the system settings screen of this app; errors on the way are logged and swallowed.
    static void OpenAppSettings();
    // Push messaging on and off. Each EnableNotifications attaches the handlers once more.
    void EnableNotifications();
    void DisableNotification();

    platform::FirebaseApp* app = nullptr;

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

private:
    void SetupFirebaseMobile();
    void SetupFirebase();
    void SubcribeNotificationCallbacks();
    void UnsubcribeNotificationCallbacks();
    static void FirebaseMessaging_TokenReceived(const std::string& token);
    static void FirebaseMessaging_MessageReceived(const platform::FirebaseMessage& message);
};

}  // namespace tallowen
