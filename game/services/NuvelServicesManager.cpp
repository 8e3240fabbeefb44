/*
 * Connects the game to its cloud services through two separate entry points.
 * InitializeNuvelServices starts the services and signs the player in anonymously unless a valid
 * session exists. InitRemoteConfig fetches settings, and the completion handler passes them
 * through ApplyRemoteConfig to LoadRemoteConfig, which copies them into the member values. Neither
 * entry point waits for the other, so a caller that needs an order must await them in turn.
 * SIGNIN_SUCCESS and CONFIG_LOADED tell the rest of the game when each part is done.
 */
#include "game/services/NuvelServicesManager.h"

#include "engine/Text.h"
#include "game/framework/EventsManager.h"
#include "platform/cloud/Authentication.h"
#include "platform/cloud/CloudServices.h"

namespace tallowen {

using platform::cloud::Authentication;
using platform::cloud::CloudServices;
using platform::cloud::RemoteConfig;

// No check for a second copy: the one that woke last serves.
void NuvelServicesManager::Awake() {
    BecomeInstance();
}

void NuvelServicesManager::OnDestroy() {
    LeaveInstance();
}

// Each step re-checks that the component still exists: the awaited work ends frames later.
Task<> NuvelServicesManager::InitializeNuvelServices() {
    Ref<NuvelServicesManager> self(this);
    co_await CloudServices::InitializeAsync();
    if (!self) co_return;
    Debug::Log("NuvelServicesManager: Initialized.");
    Authentication& auth = Authentication::Instance();
    // Both tests are needed: a player who is signed in but no longer authorized goes through the
    // sign-in again. A valid session ends here without SIGNIN_SUCCESS, which this class raises
    // after a new sign-in.
    if (auth.IsSignedIn() && auth.IsAuthorized()) {
        Debug::Log("NuvelServicesManager: Player is already signed in. PlayerID : " + auth.PlayerId());
        co_return;
    }
    Debug::Log("NuvelServicesManager: Signing in...");
    co_await SignInAnonymouslyAsync();
}

// A failed sign-in ends this task normally, so the awaiting InitializeNuvelServices sees no
// exception; the missing SIGNIN_SUCCESS is the only sign of it besides the log.
Task<> NuvelServicesManager::SignInAnonymouslyAsync() {
    Ref<NuvelServicesManager> self(this);
    try {
        co_await Authentication::Instance().SignInAnonymouslyAsync();
    } catch (const std::exception& e) {
        // Authentication, request and any other failure alike: logged, and the start goes on.
        Debug::LogException(e);
        co_return;
    }
    if (!self) co_return;
    Debug::Log("NuvelServicesManager: Sign in anonymously succeeded!");
    Debug::Log("NuvelServicesManager: PlayerID: " + Authentication::Instance().PlayerId());
    // Raised last, when the player ID can already be read, so listeners may call GetPlayerId.
    EventsManager::TriggerEvent(TriggerEventType::SIGNIN_SUCCESS);
}

// The environment and the handler must both be in place before the fetch, or the request could go
// to another environment or finish unheard.
Task<> NuvelServicesManager::InitRemoteConfig() {
    Ref<NuvelServicesManager> self(this);
    Debug::Log("NuvelServicesManager: InitRemoteConfig environmentID " + environmentID);
    RemoteConfig& config = RemoteConfig::Instance();
    config.SetEnvironmentID(environmentID);
    // Added on every call, never removed: the client outlives this component, so the handler checks.
    config.AddFetchCompleted([self](const platform::cloud::ConfigResponse& response) {
        if (self) self->ApplyRemoteConfig(response);
    });
    UserAttributes user;  // playCount stays 0
    AppAttributes app{Application::version()};
    // The fetch takes its attributes as two JSON objects. For app version 1.4.0 they carry
    // playCount 0 and versionNumber 1.4.0. They are moved into the call because nothing reads them
    // afterwards.
    nlohmann::json userJson = nlohmann::json::object(), appJson = nlohmann::json::object();
    userJson["playCount"] = user.playCount;
    appJson["versionNumber"] = app.versionNumber;
    co_await config.FetchConfigsAsync(std::move(userJson), std::move(appJson));
}

void NuvelServicesManager::ApplyRemoteConfig(const platform::cloud::ConfigResponse& response) {
    Debug::Log("NuvelServicesManager: ApplyRemoteConfig");
    // The origin only chooses the log line. Cached, default and unknown origins all go on to load
    // the values and raise the event.
    switch (response.requestOrigin) {
        case 2:
            Debug::Log("NuvelServicesManager: New settings loaded this session; update values accordingly.");
            break;
        case 1:
            Debug::Log(
                "NuvelServicesManager: No settings loaded this session; using cached values from a previous "
                "session.");
            break;
        case 0:
            Debug::Log(
                "NuvelServicesManager: No settings loaded this session and no local cache file exists; using "
                "default values.");
            break;
        default:
            break;
    }
    // The members are filled before the event, so listeners of CONFIG_LOADED read the new values.
    LoadRemoteConfig();
    EventsManager::TriggerEvent(TriggerEventType::CONFIG_LOADED);
}

// Each member is also the fallback for its own key, so a key absent from the configuration keeps
// its current value. If a frequency was 1.5, a fetch brought 2.0 and a later one lacks the key, it
// stays at 2.0 and does not return to 1.5.
void NuvelServicesManager::LoadRemoteConfig() {
    const RemoteConfig& c = RemoteConfig::Instance();
    FLOAT_BOT_EASY_FREQUENCY = c.GetFloat(BOT_EASY_FREQUENCY, FLOAT_BOT_EASY_FREQUENCY);
    FLOAT_BOT_NORMAL_FREQUENCY = c.GetFloat(BOT_NORMAL_FREQUENCY, FLOAT_BOT_NORMAL_FREQUENCY);
    FLOAT_BOT_HARD_FREQUENCY = c.GetFloat(BOT_HARD_FREQUENCY, FLOAT_BOT_HARD_FREQUENCY);
    BOOL_ENABLE_CUSTOMIZEAPPLY_AD = c.GetBool(ENABLE_CUSTOMIZEAPPLY_AD, BOOL_ENABLE_CUSTOMIZEAPPLY_AD);
    BOOL_ENABLE_GAMEEND_AD = c.GetBool(ENABLE_GAMEEND_AD, BOOL_ENABLE_GAMEEND_AD);
    FLOAT_HEARTBEAT_FREQUENCY = c.GetFloat(HEARTBEAT_FREQUENCY, FLOAT_HEARTBEAT_FREQUENCY);
    INT_LATEST_VERSION_NUMBER = c.GetInt(LATEST_VERSION_NUMBER, INT_LATEST_VERSION_NUMBER);

    // Runs after all the reads, so the lines show the values now in effect, whether they were
    // delivered or kept.
    auto line = [](const char* key, const std::string& value) {
        Debug::Log(std::string("NuvelServicesManager: Value recieved for ") + key + " - " + value);
    };
    line(BOT_EASY_FREQUENCY, TextOf(FLOAT_BOT_EASY_FREQUENCY));
    line(BOT_NORMAL_FREQUENCY, TextOf(FLOAT_BOT_NORMAL_FREQUENCY));
    line(BOT_HARD_FREQUENCY, TextOf(FLOAT_BOT_HARD_FREQUENCY));
    line(ENABLE_CUSTOMIZEAPPLY_AD, TextOf(BOOL_ENABLE_CUSTOMIZEAPPLY_AD));
    line(ENABLE_GAMEEND_AD, TextOf(BOOL_ENABLE_GAMEEND_AD));
    line(HEARTBEAT_FREQUENCY, TextOf(FLOAT_HEARTBEAT_FREQUENCY));
    line(LATEST_VERSION_NUMBER, std::to_string(INT_LATEST_VERSION_NUMBER));
}

// Asks the authentication service on each call and keeps no copy, so nothing here needs refreshing
// after a sign-in.
std::string NuvelServicesManager::GetPlayerId() const {
    return Authentication::Instance().PlayerId();
}

}  // namespace tallowen
