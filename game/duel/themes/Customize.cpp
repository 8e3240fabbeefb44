/*
 * Lets the player pick a theme and keeps the choice. InitCustomization leads through
 * StartCustomization and the catalogue load to DownloadThemeByIndex, which fills the list; from
 * then on tile clicks drive PreviewTheme, and Apply or Close may end in SaveCustomizationLevel.
 * Records are copied and compared through their compact JSON, so the preview, the applied theme
 * and the tiles hold separate records. Probe, load, advert and popup answers may come late, so
 * their callbacks hold a Ref to the screen and test it first.
 */
#include "game/duel/themes/Customize.h"

#include <algorithm>
#include <cmath>

#include "engine/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/kit/KitButton.h"
#include "game/duel/Game.h"
#include "game/duel/themes/ThemeTile.h"
#include "game/framework/AddressablesManager.h"
#include "game/framework/AnimationManager.h"
#include "game/framework/EventsManager.h"
#include "game/framework/PopupManager.h"
#include "game/framework/SaveHelper.h"
#include "game/framework/Utils.h"
#include "game/services/ConnectivityChecker.h"
#include "game/services/FirebaseManager.h"
#include "game/services/NuvelServicesManager.h"

namespace tallowen {

namespace {

bool ApplyAdEnabled() {
    const NuvelServicesManager* remote = NuvelServicesManager::Instance();
    return remote ? remote->BOOL_ENABLE_CUSTOMIZEAPPLY_AD
                  : NuvelServicesManager::Defaults::BOOL_ENABLE_CUSTOMIZEAPPLY_AD;
}

// Shakes a transform's x scale around where it is: one vibration of `strength`, dying out, then back.
Routine ShakeScaleX(Ref<Transform> target, float seconds, float strength) {
    if (!target) co_return;
    Vector3 base = target->localScale();
    float t = 0;
    while (t < seconds) {
        co_await NextFrame();
        if (!target) co_return;
        t += Time::unscaledDeltaTime();
        // Capped at 1, so a long last frame can't run past the end of the wave. With 0.2 seconds
        // and strength 0.2, t = 0.05 gives k = 0.25 and x = base + 0.15; t = 0.15 gives k = 0.75
        // and x = base - 0.05.
        float k = std::min(1.0f, t / seconds);
        Vector3 s = base;
        s.x = base.x + strength * (1 - k) * std::sin(k * 2 * 3.14159265f);
        target->SetLocalScale(s);
    }
    target->SetLocalScale(base);
}

}  // namespace

void Customize::Start() {
    // The scene may hide this object before its first frame; then Start runs at the first opening,
    // which must not be undone.
    if (opened_) return;
    gameObject()->SetActive(false);
    if (themeScrollView) themeScrollView->gameObject()->SetActive(false);
    if (applyButton) applyButton->gameObject()->SetActive(false);
    if (CheckMarkParent) CheckMarkParent->SetActive(false);
}

// Reaches StartCustomization by one of three routes: at once when there is no checker, after a
// probe that answers online, or as a pending action left with the checker after an offline answer.
void Customize::InitCustomization() {
    ConnectivityChecker* checker = ConnectivityChecker::Instance();
    Ref<Customize> self(this);
    auto start = [self] {
        if (self) self->StartCustomization();
    };
    if (!checker) {
        start();
        return;
    }
    checker->PerformConnectivityCheck([self, start](bool online) {
        if (!self) return;
        if (online) {
            start();
        } else if (ConnectivityChecker* c = ConnectivityChecker::Instance()) {
            c->AddPendingAction(start);
        }
    });
}

void Customize::StartCustomization() {
    // Must be set before SetActive(true) below: if this is the object's first activation, Start
    // has yet to run and would hide the screen just opened.
    opened_ = true;
    if (themeScrollView) themeScrollView->gameObject()->SetActive(false);
    if (CheckMarkParent) CheckMarkParent->SetActive(false);
    if (FirebaseManager* fm = FirebaseManager::Instance()) fm->SendEvent_CustomizeClick();
    bool adOn = ApplyAdEnabled();
    if (AdIcon) AdIcon->SetActive(adOn);
    if (applyButton) applyButton->gameObject()->SetActive(false);
    gameObject()->SetActive(true);
    setSpinnerVisibility(true);
    selectedVariantType = VariantType::None;
    // With Color left here from the last visit, the same-index test in DownloadThemeByIndex would
    // skip the load and the list would not be rebuilt.
    loadedVariantType = VariantType::None;
    if (divider) StartCoroutine(engine::Tween::LocalMoveX(divider, -290, 0.2f, engine::Ease::OutQuad));
    AddressablesManager* loader = AddressablesManager::Instance();
    if (!loader || !assetReferenceThemesObject) {
        Debug::LogError("Customize: no asset loader or catalogue reference in the scene");
        return;
    }
    Ref<Customize> self(this);
    StartCoroutine(loader->LoadAssetReferenceAsync<ThemesObject>(
        "ThemesObject", assetReferenceThemesObject.get(), nullptr,
        [self](std::shared_ptr<ThemesObject> catalogue) {
            if (!self) return;
            self->downloadThemesObject = catalogue;
            // Switched off first, so a null catalogue, which DownloadRelevantTheme only logs,
            // leaves no spinner turning; with a catalogue, DownloadThemeByIndex switches it on
            // again.
            self->setSpinnerVisibility(false);
            self->DownloadRelevantTheme();
        },
        [] {}));
}

void Customize::DownloadRelevantTheme() {
    if (!downloadThemesObject) {
        Debug::LogError("Customize: themes are not downloaded");
        return;
    }
    DownloadThemeByIndex(VariantType::Color);
}

void Customize::DownloadThemeByIndex(VariantType index) {
    if (!downloadThemesObject) {
        Debug::LogError("Customize: themes are not downloaded");
        return;
    }
    // DownloadNextTheme and DownloadPrevTheme may step one past either end. A step back from Color
    // is clamped to Color, equals loadedVariantType and stops at the test below, so the tiles
    // stay.
    int i = std::clamp(static_cast<int>(index), static_cast<int>(VariantType::Color),
                       static_cast<int>(VariantType::Environment_3D));
    selectedVariantType = static_cast<VariantType>(i);
    if (selectedVariantType == loadedVariantType) {
        Debug::Log("Customize: Skip this loading as its the same index");
        return;
    }
    // Recorded before the loads start, so a repeated request for this category while they run is
    // skipped and adds no second set of tiles.
    loadedVariantType = selectedVariantType;
    setSpinnerVisibility(true);
    if (themeParent) Utils::DestroyAllChildren(themeParent.get());
    if (themeNameTextField) themeNameTextField->text = ToString(selectedVariantType);
    if (themeIndexField) themeIndexField->text = "1/1";
    AddThemeTile(GetDefaultThemeObject());
    AddressablesManager* loader = AddressablesManager::Instance();
    if (!loader) return;
    Ref<Customize> self(this);
    for (const ThemeData& entry : downloadThemesObject->themes) {
        if (entry.variantType != VariantType::Color) continue;
        Debug::Log("Customize: Download theme " + entry.name + " of type " + ToString(selectedVariantType));
        StartCoroutine(loader->LoadAssetByLabelAsync<ThemeVariantObject>(
            entry.name, entry.hash, nullptr,
            [self](AssetListPtr assets) {
                if (!self || !assets) return;
                std::vector<ThemeVariantObjectPtr> records;
                for (auto& a : *assets)
                    if (auto r = std::dynamic_pointer_cast<ThemeVariantObject>(a)) records.push_back(r);
                // Sorts within this entry only: variantIndex 3, 1, 2 becomes 1, 2, 3, and equal
                // indexes keep their loaded order. Entries that finish later add their tiles after
                // these.
                std::stable_sort(records.begin(), records.end(),
                                 [](auto& a, auto& b) { return a->variantIndex < b->variantIndex; });
                Debug::Log(Format("success loaded {0} items", assets->size()));
                for (auto& r : records) {
                    Debug::Log("Iterating " + r->name());
                    self->AddThemeTile(r);
                }
                if (self->themeScrollView) self->themeScrollView->gameObject()->SetActive(true);
                self->setSpinnerVisibility(false);
                if (self->closeButton) self->closeButton->interactable = true;
            },
            [] {}));
    }
}

void Customize::AddThemeTile(ThemeVariantObjectPtr record) {
    if (!record || !themeParent || !themeTileTemplate) return;
    GameObject* made = Instantiate(themeTileTemplate, themeParent.get());
    auto* tile = made ? made->GetComponent<ThemeTile>() : nullptr;
    if (!tile) return;
    made->SetActive(true);
    // Compared as text because the applied theme is a separate record, read from the save or
    // copied from a preview. The compact form omits name and hideFlags and writes a missing text
    // as "", so those differences don't count.
    bool applied = appliedThemeObject && record->ToCompactJson() == appliedThemeObject->ToCompactJson();
    tile->Setup(record, applied);
    Ref<Customize> self(this);
    tile->themeTileClickEvent.AddListener([self](ThemeVariantObjectPtr theme, ThemeTile* t) {
        if (self) self->PreviewTheme(theme, t);
    });
}

// Shows a theme without committing it: the board is repainted and a copy set aside for
// SaveCustomizationLevel, while appliedThemeObject and the saved text stay unchanged.
void Customize::PreviewTheme(ThemeVariantObjectPtr theme, ThemeTile* tile) {
    if (!theme) return;
    clickedThemedTile = tile;
    // An applied tile leaves nothing to confirm, so the button hides and Close goes straight to
    // the menu. A null tile counts as not applied.
    if (applyButton) applyButton->gameObject()->SetActive(!(tile && tile->IsApplied()));
    previewThemeObject = std::make_shared<ThemeVariantObject>();
    previewThemeObject->LoadFromJson(theme->ToCompactJson());
    auto paint = [&](Ref<Transform> body, ThemeColor which) {
        if (!body) return;
        if (auto* img = body->gameObject()->GetComponent<engine::Image>())
            img->color = theme->GetColor(which);
    };
    paint(playerABody, ThemeColor::PlayerA);
    paint(playerBBody, ThemeColor::PlayerB);
    if (gameRoot)
        if (auto* raw = gameRoot->gameObject()->GetComponent<engine::RawImage>())
            raw->color = theme->GetColor(ThemeColor::Background);
    for (Ref<Transform> body : {playerABody, playerBBody})
        if (body && body->parent()) StartCoroutine(ShakeScaleX(body->parent(), 0.2f, 0.2f));
    Debug::Log("Customize: preview " + theme->ToCompactJson());
    if (FirebaseManager* fm = FirebaseManager::Instance())
        fm->SendEvent_CustomizePreview(ToString(theme->type));
}

void Customize::Apply() {
    Debug::Log("Customizatin: Apply");
    Ref<Customize> self(this);
    TryShowingRewardedAds([self] {
        if (self) self->SaveCustomizationLevel();
    });
}

// With a Game, ShowRewardedAdIfAvailable decides when the action runs; without one it runs at
// once, so a theme can still be applied.
void Customize::TryShowingRewardedAds(std::function<void()> action) {
    if (Game* game = Game::Instance())
        game->ShowRewardedAdIfAvailable(std::move(action));
    else if (action)
        action();
}

// Commits the preview in a fixed order: report it, copy it into the applied theme, drop it, save,
// then go to the menu, after the check mark if an animation plays.
void Customize::SaveCustomizationLevel() {
    if (!previewThemeObject) {
        // A second gate answer for one preview (or none at all) has nothing left to apply.
        Debug::LogWarning("Customize: nothing previewed to apply");
        return;
    }
    if (applyButton) applyButton->gameObject()->SetActive(false);
    AnimationManager* animation = nullptr;
    if (CheckMarkParent) {
        CheckMarkParent->SetActive(true);
        animation = CheckMarkParent->GetComponentInChildren<AnimationManager>();
        if (animation) animation->PlayAnimation("FilledAmountAnimation");
    }
    // Has to come before previewThemeObject.reset(), since the report reads the preview's type and
    // name.
    if (FirebaseManager* fm = FirebaseManager::Instance())
        fm->SendEvent_CustomizeApply(ToString(previewThemeObject->type),
                                     previewThemeObject->variantName.value_or(""));
    Debug::Log("Customization: SaveCustomizationLevel");
    // An existing record is updated in place, not replaced: LoadCustomization returns this same
    // pointer, so a caller that kept it sees the new colours.
    if (!appliedThemeObject) appliedThemeObject = std::make_shared<ThemeVariantObject>();
    appliedThemeObject->LoadFromJson(previewThemeObject->ToCompactJson());
    previewThemeObject.reset();
    _saveCustomization();
    Ref<Customize> self(this);
    auto finish = [self] {
        if (!self) return;
        if (self->CheckMarkParent) self->CheckMarkParent->SetActive(false);
        self->GotoMenu();
    };
    if (!animation) {
        finish();
        return;
    }
    Ref<AnimationManager> anim(animation);
    // A listener from an earlier apply is still attached if its animation never completed, and
    // would call finish a second time. 0 means none was added yet.
    if (checkMarkListener_) animation->OnAnimationComplete.RemoveListener(checkMarkListener_);
    checkMarkListener_ =
        animation->OnAnimationComplete.AddListener([self, anim, finish](const std::string& name) {
            // The event passes the name of the animation that ended, so others are ignored; the
            // listener then removes itself before leaving for the menu.
            if (name != "FilledAmountAnimation") return;
            if (self && anim) anim->OnAnimationComplete.RemoveListener(self->checkMarkListener_);
            finish();
        });
}

void Customize::Close() {
    // Tiles hold their own pointers to their records and can still be previewed while the popup is
    // open. Changing category needs the catalogue and only logs an error until it is loaded again.
    downloadThemesObject.reset();
    if (!applyButton || !applyButton->gameObject()->activeSelf()) {
        GotoMenu();
        return;
    }
    PopupManager* popups = PopupManager::Instance();
    if (!popups) {
        GotoMenu();
        return;
    }
    Ref<Customize> self(this);
    popups->OpenPopup_CustomizationPending(
        [self](int answer) {
            if (!self) return;
            // Answer 1 goes through the same gate as Apply; any other answer leaves for the menu
            // without saving.
            if (answer == 1)
                self->TryShowingRewardedAds([self] {
                    if (self) self->SaveCustomizationLevel();
                });
            else
                self->GotoMenu();
        },
        ApplyAdEnabled());
}

void Customize::CustomComingSoon() {
    if (FirebaseManager* fm = FirebaseManager::Instance()) fm->SendEvent_CustomizeCustom();
    if (PopupManager* popups = PopupManager::Instance()) popups->OpenPopup_CustomizeCustomInfo();
}

void Customize::DownloadNextTheme() {
    DownloadThemeByIndex(static_cast<VariantType>(static_cast<int>(selectedVariantType) + 1));
}

void Customize::DownloadPrevTheme() {
    DownloadThemeByIndex(static_cast<VariantType>(static_cast<int>(selectedVariantType) - 1));
}

void Customize::setSpinnerVisibility(bool visible) {
    if (spinner) spinner->gameObject()->SetActive(visible);
}

void Customize::GotoMenu() {
    EventsManager::TriggerEvent(TriggerEventType::GOTO_MENU);
}

// If the text can't be read, the record keeps the values it was constructed with; the result is
// never null, so callers don't test it.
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
        // The reference points into the applied record, so assigning fills it in place. A null
        // bgColor takes the default's text; a non-empty text that isn't a colour stays, and
        // GetColor replaces it when painting.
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
    // The stored form keeps null apart from "" and adds name and hideFlags, which FromStoredJson
    // reads back.
    std::string text = appliedThemeObject->ToStoredJson();
    Debug::Log("Customize: saved " + Debug::Shorten(text));
    SaveHelper::Set(SaveHelper::KEY_PLAYER_THEME, text);
}

}  // namespace tallowen
