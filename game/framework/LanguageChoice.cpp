/*
 * Stores the language choice after a successful switch and applies it again through ApplyKept,
 * which checks it against the loaded languages first.
 */
#include "game/framework/LanguageChoice.h"

#include "engine/Debug.h"
#include "engine/Localization.h"
#include "engine/Preferences.h"

namespace tallowen::LanguageChoice {

using engine::Localization;
using engine::Preferences;

bool Choose(const std::string& nameOrCode) {
    if (!Localization::SetLanguageEverywhere(nameOrCode)) return false;
    // Keeps the code even when a name was given, because ApplyKept compares with codes.
    Preferences::SetString(kKey, Localization::currentLanguageCode());
    return true;
}

void ApplyKept() {
    if (!Preferences::HasKey(kKey)) return;
    std::string code = Preferences::GetString(kKey);
    for (const std::string& offered : Localization::GetAllLanguageCodes()) {
        if (offered == code) {
            Localization::SetLanguageEverywhere(code);
            return;
        }
    }
    engine::Debug::LogWarning("LanguageChoice: the kept language \"" + engine::Debug::Shorten(code, 64) +
                              "\" is not offered; the default stays");
    // Without this the warning would come back at the next call.
    Preferences::DeleteKey(kKey);
}

}  // namespace tallowen::LanguageChoice
