#pragma once
// The customisation screen: it lists the catalogue's themes as tiles, paints a tapped theme on the
// live board, applies it behind the rewarded-advert gate, saves it and hands back to the menu. It
// also reads, makes and writes the applied theme: the record whose colours the board shows, saved
// under SaveHelper::KEY_PLAYER_THEME as stored theme JSON.
//
// Closed (hidden) -> waiting for a connection (only when offline) -> loading (spinner) -> list shown
// -> previewing (apply button visible) -> applying (check mark playing) -> closed through GOTO_MENU.
// The apply button's visibility is the only record of a pending preview.
#include <memory>

#include "game/GameCommon.h"
#include "game/duel/themes/AssetReferenceThemesObject.h"
#include "game/duel/themes/ThemeVariantObject.h"
#include "game/duel/themes/ThemesObject.h"

namespace engine {
class Image;
class KitButton;
class RawImage;
class Text;
}  // namespace engine

namespace tallowen {

class ThemeTile;

class Customize : public Component {
public:
    // Scene settings.
    Ref<Transform> divider;  // moved aside while the screen is open
    Ref<engine::Image> rope;
    Ref<Transform> playerABody, playerBBody;  // each carries an image; their parents are shaken
    Ref<Transform> gameRoot;                  // carries the board's background raw image
    Ref<engine::KitButton> closeButton, applyButton;
    Ref<Transform> themeScrollView, themeParent;
    Prefab themeTileTemplate;  // builds one tile: an object carrying a ThemeTile
    Ref<engine::Text> themeNameTextField, themeIndexField;
    Ref<Transform> spinner;
    Ref<GameObject> AdIcon;
    Ref<GameObject> CheckMarkParent;  // an AnimationManager lies on it or below it

    ThemeVariantObjectPtr appliedThemeObject;
    ThemeVariantObjectPtr previewThemeObject;
    VariantType selectedVariantType = VariantType::None;
    VariantType loadedVariantType = VariantType::None;
    std::unique_ptr<AssetReferenceThemesObject> assetReferenceThemesObject;
    ThemesObjectPtr downloadThemesObject;
    Ref<ThemeTile> clickedThemedTile;

    void Start() override;

    // Opens the screen once a connectivity probe finds the phone online (now or later).
    void InitCustomization();
    void Apply();
    void Close();
    void CustomComingSoon();
    void DownloadNextTheme();
    void DownloadPrevTheme();
    void PreviewTheme(ThemeVariantObjectPtr theme, ThemeTile* tile);

    // The applied theme. An empty or unreadable saved theme is replaced by the default, which is saved
    // at once; missing or empty colours are filled from the default without saving.
    ThemeVariantObjectPtr LoadCustomization();

    // A new default record at each call, read from SaveHelper::DefaultThemeValue.
    static ThemeVariantObjectPtr GetDefaultThemeObject();

    // Writes appliedThemeObject as stored theme JSON under SaveHelper::KEY_PLAYER_THEME.
    void _saveCustomization();

    void StartCustomization();
    void DownloadRelevantTheme();
    void DownloadThemeByIndex(VariantType index);
    void AddThemeTile(ThemeVariantObjectPtr record);
    void TryShowingRewardedAds(std::function<void()> action);
    void SaveCustomizationLevel();
    void setSpinnerVisibility(bool visible);
    void GotoMenu();

private:
    int checkMarkListener_ = 0;
    bool opened_ = false;
};

}  // namespace tallowen
