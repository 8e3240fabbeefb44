#include "game/duel/themes/Customize.h"

#include "game/framework/SaveHelper.h"

namespace tallowen {

ThemeVariantObjectPtr Customize::GetDefaultThemeObject() {
    auto record = std::make_shared<ThemeVariantObject>();
    record->LoadFromJson(SaveHelper::DefaultThemeValue);
    return record;
}

ThemeVariantObjectPtr Customize::LoadCustomization() {
    ThemeVariantObjectPtr fallback = GetDefaultThemeObject();
    std::string saved = SaveHelper::GetString(SaveHelper::KEY_PLAYER_THEME);
    std::string why;
    if (saved.empty()) {
        Debug::LogWarning("Customize: using default, as saved theme is currupt");
        appliedThemeObject = fallback;
        _saveCustomization();
    } else if (auto record = ThemeVariantObject::FromStoredJson(saved, &why)) {
        appliedThemeObject = record;
    } else {
        Debug::LogWarning("Customize: using default, as saved theme could not be loaded");
        // The line above is the one the game always wrote; what was wrong goes on the next one.
        Debug::LogWarning(Format("Customize: the saved theme {0} was refused: {1}", Debug::Shorten(saved),
                                 why.empty() ? std::string("it holds no theme") : why));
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
    Debug::Log("Customize: saved " + Debug::Shorten(text));
    SaveHelper::Set(SaveHelper::KEY_PLAYER_THEME, text);
}

}  // namespace tallowen
