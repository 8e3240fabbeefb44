#include "game/duel/themes/Customize.h"

#include "game/duel/SaveHelper.h"

namespace tallowen {

ThemeVariantObjectPtr Customize::GetDefaultThemeObject() {
    auto record = std::make_shared<ThemeVariantObject>();
    record->LoadFromJson(SaveHelper::DefaultThemeValue);
    return record;
}

ThemeVariantObjectPtr Customize::LoadCustomization() {
    ThemeVariantObjectPtr fallback = GetDefaultThemeObject();
    std::string saved = SaveHelper::GetString(SaveHelper::KEY_PLAYER_THEME);
    if (saved.empty()) {
        Debug::LogWarning("Customize: using default, as saved theme is currupt");
        appliedThemeObject = fallback;
        _saveCustomization();
    } else if (auto record = ThemeVariantObject::FromStoredJson(saved)) {
        appliedThemeObject = record;
    } else {
        Debug::LogWarning("Customize: using default, as saved theme could not be loaded");
        appliedThemeObject = fallback;
        _saveCustomization();
    }
    // Filled for this run only: the saved text stays as it was.
    for (ThemeColor which : {ThemeColor::PlayerA, ThemeColor::PlayerB, ThemeColor::Background}) {
        auto& text = appliedThemeObject->ColorText(which);
        if (!text || text->empty()) text = fallback->ColorText(which);
    }
    return appliedThemeObject;
}

void Customize::_saveCustomization() {
    if (!appliedThemeObject) {
        Debug::LogError("Customize: no applied theme to save");
        return;
    }
    std::string text = appliedThemeObject->ToStoredJson();
    Debug::Log("Customize: saved " + text);
    SaveHelper::Set(SaveHelper::KEY_PLAYER_THEME, text);
}

}  // namespace tallowen
