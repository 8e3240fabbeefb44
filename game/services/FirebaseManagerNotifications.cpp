// FirebaseManager's start of the SDK, the notification dialogue and push messaging, kept apart from
// the analytics events.
#include <memory>

#include "engine/Task.h"
#include "game/framework/EventsManager.h"
#include "game/framework/PopupManager.h"
#include "game/framework/SaveHelper.h"
#include "game/services/FirebaseManager.h"
#include "platform/OsBridge.h"
#include "platform/Permission.h"

namespace tallowen {

using platform::AndroidJavaClass;
using platform::AndroidJavaObject;

namespace {
// The continuations run on the main thread; a manager destroyed meanwhile makes them do nothing.
Task<> CheckDependencies(Ref<FirebaseManager> self, std::function<void(platform::DependencyStatus)> done) {
    // Both parameters are taken by value, so they live in the coroutine frame across this wait.
    // References would dangle, because SetupFirebaseMobile returns while the check is still
    // running.
    platform::DependencyStatus status = co_await platform::FirebaseApp::CheckAndFixDependenciesAsync();
    if (self) done(status);
}

// The continuations run whether the request worked or not, as the SDK's do; a failure (no services
// to issue a token, say) is a warning of its own and never carries the token.
Task<> AwaitToken() {
    // EnableNotifications starts this task without awaiting it, so no caller could handle an
    // exception; it has to be caught here.
    try {
        co_await platform::Messaging::GetTokenAsync();
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("Messaging: ") + e.what());
    }
    Debug::Log("FirebaseManager: Get Token Async ");
}

// Started without being awaited as well, by DisableNotification, hence the same catch inside the
// task.
Task<> AwaitTokenDeletion() {
    try {
        co_await platform::Messaging::DeleteTokenAsync();
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("Messaging: ") + e.what());
    }
    Debug::Log("FirebaseManager: Deleted Token Async");
}
}  // namespace

// Returns before the SDK is ready: app is not set until the dependency check has finished and
// SetupFirebase has run.
void FirebaseManager::InitializeFirebase() {
    SetupFirebaseMobile();
}

void FirebaseManager::SetupFirebaseMobile() {
    Ref<FirebaseManager> self(this);
    // The callback uses self without a test because CheckDependencies calls it only while the
    // manager still exists.
    CheckDependencies(self, [self](platform::DependencyStatus status) {
        if (status == platform::DependencyStatus::Available) {
            self->SetupFirebase();
        } else {
            // With any other status app is left as it was and FIREBASE_INITIALIZED is not raised,
            // so whatever waits for that event does not start from here.
            Debug::Log(Format("FirebaseManager: Could not resolve all Firebase dependencies: {0}",
                              platform::DependencyStatusName(status)));
        }
    });
}

// The event comes last, so its listeners find app filled in and crash reporting already
// configured.
void FirebaseManager::SetupFirebase() {
    app = platform::FirebaseApp::DefaultInstance();
    platform::Crashlytics::SetReportUncaughtExceptionsAsFatal(true);
    Debug::Log("FirebaseManager: Initialized Firebase SDK");
    EventsManager::TriggerEvent(TriggerEventType::FIREBASE_INITIALIZED);
}

// Reports the system permission alone. The player's own switch is the saved KEY_NOTIFICATIONS_ON
// value, which AskNotificationPermission checks separately.
bool FirebaseManager::WasNotificationAlreadyGranted() {
    return platform::Permission::HasUserAuthorizedPermission(platform::Permission::PostNotifications);
}

// Goes from the cheapest answer to the most intrusive: already on, no popup manager, the player's
// choice in the popup, the settings screen, a permission already held, and last the system
// request.
void FirebaseManager::AskNotificationPermission(const std::string& source, std::function<void(int)> action) {
    // Whatever path the dialogue takes, the caller hears exactly once.
    auto answer = [once = std::make_shared<std::function<void(int)>>(std::move(action))](int value) {
        // The lambda is copied into several callbacks, and the shared pointer makes all copies use
        // one function. It is emptied before the call, so if a granted callback passes 1 and
        // another callback follows, the second finds nothing to call. An empty action is skipped
        // the same way.
        if (auto f = std::exchange(*once, nullptr)) f(value);
    };
    // Both conditions are needed. With the permission granted but the saved switch at 0, the
    // player is still asked, and a yes then ends at the later permission check without a system
    // request.
    if (WasNotificationAlreadyGranted() && SaveHelper::GetInt(SaveHelper::KEY_NOTIFICATIONS_ON) != 0) {
        answer(1);
        return;
    }
    // Placed after the early return, so players whose notifications are already on do not count as
    // prompted.
    SendEvent_NotificationPrompt(source);
    PopupManager* popups = PopupManager::Instance();
    if (!popups) {
        // Nobody can be asked: the answer is no.
        answer(0);
        return;
    }
    // Captures only the answer and not this, so the popup may outlive the manager. A choice of 0
    // is a refusal; any other value goes on.
    popups->OpenPopup_NotificationPopup([answer](int choice) {
        if (choice == 0) return answer(0);
        if (SaveHelper::GetInt(SaveHelper::KEY_NOTIFICATIONS_DONTASK) == 1) {
            // The settings screen reports nothing back to this code, so the answer is 0 at once,
            // whatever the player changes there.
            OpenAppSettings();
            return answer(0);
        }
        if (WasNotificationAlreadyGranted()) return answer(1);
        platform::PermissionCallbacks callbacks;
        callbacks.PermissionGranted = [answer](const std::string&) { answer(1); };
        callbacks.PermissionDenied = [answer](const std::string&) { answer(0); };
        // Stores the flag so that the next accepted dialogue leads to the settings screen, since
        // the system would no longer show its own request.
        callbacks.PermissionDeniedAndDontAskAgain = [answer](const std::string&) {
            SaveHelper::Set(SaveHelper::KEY_NOTIFICATIONS_DONTASK, int32_t{1});
            answer(0);
        };
        platform::Permission::RequestUserPermission(platform::Permission::PostNotifications, callbacks);
    });
}

void FirebaseManager::OpenAppSettings() {
    try {
        AndroidJavaClass player(platform::OsBridge::PlayerClass);
        AndroidJavaObject activity = player.GetStatic<AndroidJavaObject>("currentActivity");
        std::string packageName = activity.Call<std::string>("getPackageName");
        AndroidJavaClass uriClass("android.net.Uri");
        // Builds the address that names the app to the settings screen: for a package
        // com.example.game it is package:com.example.game, with no fragment.
        AndroidJavaObject uri = uriClass.CallStatic<AndroidJavaObject>(
            "fromParts", {std::string("package"), packageName, std::monostate{}});
        AndroidJavaObject intent("android.content.Intent",
                                 {std::string("android.settings.APPLICATION_DETAILS_SETTINGS"), uri.data()});
        intent.Call("addCategory", {std::string("android.intent.category.DEFAULT")});
        intent.Call("setFlags", {int64_t{0x10000000}});
        activity.Call("startActivity", {intent.data()});
        // Released in reverse order of creation, and only after startActivity has used the intent
        // and the uri inside it.
        intent.Dispose();
        uri.Dispose();
        uriClass.Dispose();
        activity.Dispose();
        player.Dispose();
    } catch (const std::exception& e) {
        // Every bridge handle is scoped, so an error on the way releases them too.
        Debug::LogException(e);
    }
}

// The manager's address is the key of both registrations, and the removal must pass the same one.
// The handlers are static and touch no member.
void FirebaseManager::SubcribeNotificationCallbacks() {
    Debug::Log("FirebaseManager: Subscribe Notification Callbacks");
    platform::Messaging::AddTokenReceived(this, &FirebaseManager::FirebaseMessaging_TokenReceived);
    platform::Messaging::AddMessageReceived(this, &FirebaseManager::FirebaseMessaging_MessageReceived);
}

void FirebaseManager::UnsubcribeNotificationCallbacks() {
    Debug::Log("FirebaseManager: Unsubscribe Notification Callbacks");
    platform::Messaging::RemoveTokenReceived(this);
    platform::Messaging::RemoveMessageReceived(this);
}

// The handlers go on before the token is requested, so that a token arriving during the request
// finds them in place. The event does not wait for the token: it records the switching on, not its
// success.
void FirebaseManager::EnableNotifications() {
    SubcribeNotificationCallbacks();
    Debug::Log("FirebaseManager: EnableNotifications");
    AwaitToken();
    SendEvent_NotificationEnabled();
}

// Mirrors EnableNotifications: the handlers come off first, then the token is deleted in the
// background, and the event is sent without waiting for the result.
void FirebaseManager::DisableNotification() {
    UnsubcribeNotificationCallbacks();
    Debug::Log("FirebaseManager: DisableNotification");
    AwaitTokenDeletion();
    SendEvent_NotificationDisabled();
}

void FirebaseManager::FirebaseMessaging_TokenReceived(const std::string& /*token*/) {
    // The token is a credential for sending to this phone: it is never written anywhere.
    Debug::Log("FirebaseManager: Messaging Token Received ");
}

void FirebaseManager::FirebaseMessaging_MessageReceived(const platform::FirebaseMessage& message) {
    Debug::Log("FirebaseManager: Received a new message");
    // The notification part, its Android part and the link may each be absent and are tested
    // before use. A message that carries only data logs just its sender, if given, and its key and
    // value pairs.
    if (message.notification) {
        Debug::Log("title: " + message.notification->title);
        Debug::Log("body: " + message.notification->body);
        if (message.notification->android)
            Debug::Log("android channel_id: " + message.notification->android->channelId);
    }
    if (!message.from.empty()) Debug::Log("from: " + message.from);
    if (message.link) Debug::Log("link: " + *message.link);
    if (!message.data.empty()) {
        Debug::Log("data:");
        for (auto& [key, value] : message.data) Debug::Log("  " + key + ": " + value);
    }
}

}  // namespace tallowen
