#pragma once
// One tile of the customisation screen's list: the theme's colours on a strip and on a miniature
// board, its variant number, a check mark when it is the applied theme and a border while selected.
// A click tells the screen which theme to preview, plays the press sound and moves the border here.
//
// The tile's children, by path: Header/Panel/PlayerA, Header/Panel/PlayerB, Header/Panel/BGColor
// (images), Header/Title (text), Header/Check, Header/Border, Body/Ref/PlayerA/Body,
// Body/Ref/PlayerB/Body (images) and Body/Ref (raw image).
#include "engine/ui/Listeners.h"
#include "engine/ui/Selectable.h"
#include "game/GameCommon.h"
#include "game/duel/themes/ThemeVariantObject.h"

namespace tallowen {

class ButtonSounds;
class ThemeTile;

using ThemeTileClickEvent = engine::Listeners<ThemeVariantObjectPtr, ThemeTile*>;

class ThemeTile : public engine::Selectable {
public:
    ThemeVariantObjectPtr theme;
    ThemeTileClickEvent themeTileClickEvent;
    bool isSelected = false;
    bool isApplied = false;
    Ref<ButtonSounds> buttonSounds;

    void Setup(ThemeVariantObjectPtr theme, bool isApplied);
    void SetSelected(bool selected);
    bool IsSelected() const { return isSelected; }
    bool IsApplied() const { return isApplied; }
    void OnPointerClick();

    void Start() override;
    void OnDestroy() override;
    void OnPointerRelease() override { OnPointerClick(); }
    bool HandleScriptClick() override;
};

}  // namespace tallowen
