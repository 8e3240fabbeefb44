#pragma once
// The game's wrapper over the cloud services: it starts them, makes sure a player is signed in
// anonymously, fetches the remote configuration and holds the seven remote values the rest of the
// game reads through Instance(), and hands out the player id. One per run, main thread only.
//
// Start-up: InitializeNuvelServices (services start, then sign-in unless already signed in and
// authorised; a failed sign-in is logged and the start still completes), then InitRemoteConfig (the
// fetch; its handler ApplyRemoteConfig loads the values before the awaited fetch completes). Every
// InitRemoteConfig call adds the handler once more, so after n calls a fetch applies n times.
#include <cstdint>
#include <string>

#include "game/GameCommon.h"
#include "game/framework/SceneSingleton.h"
#include "platform/cloud/RemoteConfig.h"

namespace tallowen {

class NuvelServicesManager : public Component, public SceneSingleton<NuvelServicesManager> {
public:
    // The remote keys, each equal to its own name.
    static constexpr const char* BOT_EASY_FREQUENCY = "BOT_EASY_FREQUENCY";
    static constexpr const char* BOT_HARD_FREQUENCY = "BOT_HARD_FREQUENCY";
    static constexpr const char* BOT_NORMAL_FREQUENCY = "BOT_NORMAL_FREQUENCY";
    static constexpr const char* ENABLE_CUSTOMIZEAPPLY_AD = "ENABLE_CUSTOMIZEAPPLY_AD";
    static constexpr const char* ENABLE_GAMEEND_AD = "ENABLE_GAMEEND_AD";
    static constexpr const char* HEARTBEAT_FREQUENCY = "HEARTBEAT_FREQUENCY";
    static constexpr const char* LATEST_VERSION_NUMBER = "LATEST_VERSION_NUMBER";

    // The built-in defaults, also what readers fall back to while no manager has woken.
    struct Defaults {
        static constexpr float FLOAT_BOT_EASY_FREQUENCY = 1.0f;
        static constexpr float FLOAT_BOT_NORMAL_FREQUENCY = 0.5f;
        static constexpr float FLOAT_BOT_HARD_FREQUENCY = 0.5f;  // equal to Normal, not smaller
        static constexpr bool BOOL_ENABLE_CUSTOMIZEAPPLY_AD = false;
        static constexpr bool BOOL_ENABLE_GAMEEND_AD = false;
        static constexpr float FLOAT_HEARTBEAT_FREQUENCY = 6.0f;
        static constexpr int32_t INT_LATEST_VERSION_NUMBER = 161;  // the running build: no update gate
    };

    // The environment of the game's cloud project that the build fetches from.
    static constexpr const char* kDefaultEnvironmentID = "6a1f2c3d-7e4b-4c59-9a0e-3b8d2f61c7a4";

    // Sent with every fetch for the service's targeting rules.
    struct UserAttributes {
        int32_t playCount = 0;  // nothing fills it: every fetch sends 0
    };
    struct AppAttributes {
        std::string versionNumber;  // the application's version text
    };

    // The manager that woke last; nullptr before that and once it is destroyed.

    // Seconds between two bot pulls at Easy, Normal and Hard.
    float FLOAT_BOT_EASY_FREQUENCY = Defaults::FLOAT_BOT_EASY_FREQUENCY;
    float FLOAT_BOT_NORMAL_FREQUENCY = Defaults::FLOAT_BOT_NORMAL_FREQUENCY;
    float FLOAT_BOT_HARD_FREQUENCY = Defaults::FLOAT_BOT_HARD_FREQUENCY;
    // A rewarded advert before a theme is applied; an interstitial after a finished match.
    bool BOOL_ENABLE_CUSTOMIZEAPPLY_AD = Defaults::BOOL_ENABLE_CUSTOMIZEAPPLY_AD;
    bool BOOL_ENABLE_GAMEEND_AD = Defaults::BOOL_ENABLE_GAMEEND_AD;
    // Seconds between connectivity probes after the first.
    float FLOAT_HEARTBEAT_FREQUENCY = Defaults::FLOAT_HEARTBEAT_FREQUENCY;
    // The newest build number; a running build below it must update.
    int32_t INT_LATEST_VERSION_NUMBER = Defaults::INT_LATEST_VERSION_NUMBER;

    // Scene setting: the remote-configuration environment identifier.
    std::string environmentID = kDefaultEnvironmentID;

    // Starts the services and makes sure a player is signed in. A failed start ends it with that
    // error; a failed sign-in is only logged.
    Task<> InitializeNuvelServices();
    // Fetches and applies the remote configuration; a failed fetch ends it with that error.
    Task<> InitRemoteConfig();
    // The cloud client's player id, as it is.
    std::string GetPlayerId() const;

    void Awake() override;
    void OnDestroy() override;

private:
    friend struct NuvelServicesManagerProbe;  // tests hand the handler responses the client never makes
    Task<> SignInAnonymouslyAsync();
    void ApplyRemoteConfig(const platform::cloud::ConfigResponse& response);
    void LoadRemoteConfig();
};

}  // namespace tallowen
