#pragma once
// The customisation screen's component. This part reads, makes and writes the applied theme: the
// record whose colours the board shows, saved under SaveHelper::KEY_PLAYER_THEME as stored theme JSON.
#include "game/GameCommon.h"
#include "game/duel/themes/ThemeVariantObject.h"

namespace tallowen {

class Customize : public Component {
public:
    // The applied theme, as last read from or written to the save store.
    ThemeVariantObjectPtr appliedThemeObject;

    // The applied theme. An empty or unreadable saved theme is replaced by the default, which is saved
    // at once; missing or empty colours are filled from the default without saving.
    ThemeVariantObjectPtr LoadCustomization();

    // A new default record at each call, read from SaveHelper::DefaultThemeValue.
    static ThemeVariantObjectPtr GetDefaultThemeObject();

    // Writes appliedThemeObject as stored theme JSON under SaveHelper::KEY_PLAYER_THEME.
    void _saveCustomization();
};

}  // namespace tallowen
