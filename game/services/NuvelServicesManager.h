#pragma once
// The game's wrapper over the cloud services: sign-in, remote configuration and the seven remote
// values the rest of the game reads through Instance(). For now it holds the values at their
// built-in defaults; a scene may give it other starting values. One per run, main thread only.
#include <cstdint>

#include "game/GameCommon.h"
#include "game/framework/SceneSingleton.h"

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

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tallowen
