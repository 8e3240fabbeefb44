#include "game/framework/SaveHelper.h"

#include <limits>
#include <optional>

namespace tallowen {

std::string SaveHelper::KEY_PLAYCOUNT = "PlayCount";
std::string SaveHelper::KEY_NOTIFICATIONS_ON = "notifications_on";
std::string SaveHelper::KEY_NOTIFICATIONS_DONTASK = "notifications_dontAsk";
std::string SaveHelper::KEY_MUSIC_ON = "music_on";
std::string SaveHelper::KEY_SOUND_ON = "sound_on";
std::string SaveHelper::KEY_USERCONSENT = "UserConsent";
std::string SaveHelper::KEY_WELCOME = "welcome.";
std::string SaveHelper::KEY_PLAYER_THEME = "selected_theme";
Ref<SaveManager> SaveHelper::_manager;
std::string SaveHelper::DefaultThemeValue =
    R"({"type":1,"variantIndex":0,"themeName":"Default","variantName":"Default","playerAColor":"01acf8",)"
    R"("playerBColor":"f8331f","bgColor":"83cc28","name":"","hideFlags":0})";

namespace {
// The welcome key's text as it was before the first Init: a second Init (a reloaded boot scene)
// builds the key from it again instead of appending the version twice and losing the saved flag.
std::optional<std::string>& WelcomeBase() {
    static std::optional<std::string> base;
    return base;
}
}  // namespace

void SaveHelper::Init(const std::string& /*version*/) {
    _manager = SaveManager::Instance();
    if (!WelcomeBase()) WelcomeBase() = KEY_WELCOME;
    KEY_WELCOME = *WelcomeBase() + Application::version();
    SaveManager* store = Store();
    if (!store) return;
    store->RegisterSaveVariable_Int(KEY_PLAYCOUNT, 0);
    store->RegisterSaveVariable_Int(KEY_NOTIFICATIONS_ON, 0);
    store->RegisterSaveVariable_Int(KEY_NOTIFICATIONS_DONTASK, 0);
    store->RegisterSaveVariable_Int(KEY_MUSIC_ON, 1);
    store->RegisterSaveVariable_Int(KEY_SOUND_ON, 1);
    store->RegisterSaveVariable_Int(KEY_USERCONSENT, 0);
    store->RegisterSaveVariable_Int(KEY_WELCOME, 0);
    store->RegisterSaveVariable_String(KEY_PLAYER_THEME, DefaultThemeValue);
}

// The boot order binds the store before anyone asks; should that ever break, callers get the
// store's own fallbacks and a line saying why, not a crash.
SaveManager* SaveHelper::Store() {
    SaveManager* store = _manager.get();
    if (!store) Debug::LogError("SaveHelper: no save store is bound");
    return store;
}

void SaveHelper::Set(const std::string& key, const SaveValue& value) {
    if (auto* s = Store()) s->SetValue(key, value);
}

void SaveHelper::IncrementInt(const std::string& key, int32_t delta) {
    if (auto* s = Store()) s->IncrementValue(key, delta);
}

void SaveHelper::IncrementFloat(const std::string& key, float delta) {
    if (auto* s = Store()) s->IncrementValue(key, delta);
}

int32_t SaveHelper::GetInt(const std::string& key) {
    auto* s = Store();
    return s ? s->GetValue_Int(key) : std::numeric_limits<int32_t>::lowest();
}

float SaveHelper::GetFloat(const std::string& key) {
    auto* s = Store();
    return s ? s->GetValue_Float(key) : std::numeric_limits<float>::lowest();
}

std::string SaveHelper::GetString(const std::string& key) {
    auto* s = Store();
    return s ? s->GetValue_String(key) : "-NA-";
}

bool SaveHelper::Contains(const std::string& key) {
    auto* s = Store();
    return s && s->Contains(key, true);
}

}  // namespace tallowen
