#pragma once
// The game's save keys and its way into the save store. Init binds the store and registers the keys
// once per run, during the boot; every other call forwards to the store bound then.
#include <cstdint>
#include <string>

#include "game/GameCommon.h"
#include "game/framework/SaveManager.h"

namespace tallowen {

class SaveHelper {
public:
    SaveHelper() = delete;

    // The keys are the preference names; they are texts that may be reassigned before Init.
    static std::string KEY_PLAYCOUNT;
    static std::string KEY_NOTIFICATIONS_ON;
    static std::string KEY_NOTIFICATIONS_DONTASK;
    static std::string KEY_MUSIC_ON;
    static std::string KEY_SOUND_ON;
    static std::string KEY_USERCONSENT;
    static std::string KEY_WELCOME;  // "welcome." until Init, then followed by the application version
    static std::string KEY_PLAYER_THEME;
    static Ref<SaveManager> _manager;
    // The default theme as stored theme JSON: the registration default of KEY_PLAYER_THEME.
    static std::string DefaultThemeValue;

    // `version` is not used: the welcome key always takes the application's own version text.
    static void Init(const std::string& version);

    static void Set(const std::string& key, const SaveValue& value);
    static void IncrementInt(const std::string& key, int32_t delta);
    static void IncrementFloat(const std::string& key, float delta);
    static int32_t GetInt(const std::string& key);
    static float GetFloat(const std::string& key);
    static std::string GetString(const std::string& key);
    static bool Contains(const std::string& key);

private:
    static SaveManager* Store();
};

}  // namespace tallowen
