/*
 * Paints a theme record onto a tile's children and handles clicks on the tile. Setup stores the
 * record and the applied state; a click, from the pointer or a script, hands that record to
 * themeTileClickEvent, then moves the selection border among the sibling tiles. Children are found
 * by path, and a missing child or component is skipped silently.
 */
#include "game/duel/themes/ThemeTile.h"

#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "game/framework/ButtonSounds.h"

namespace tallowen {

namespace {

// A colour text the hex reader refuses paints the default theme's colour (with a warning), so a bad
// record still gets a tile.
template <class G>
void Paint(Transform* root, const char* path, const ThemeVariantObject& record, ThemeColor which) {
    Transform* t = root->Find(path);
    if (!t) return;
    if (auto* g = t->gameObject()->GetComponent<G>()) g->color = record.GetColor(which);
}

void Show(Transform* root, const char* path, bool on) {
    if (Transform* t = root->Find(path)) t->gameObject()->SetActive(on);
}

}  // namespace

void ThemeTile::Setup(ThemeVariantObjectPtr record, bool applied) {
    if (!record) return;
    Debug::Log(
        Format("ThemeTile: {0} isApplied {1}", record->variantName.value_or(""), applied ? "True" : "False"));
    theme = record;
    gameObject()->SetName(record->variantName.value_or(""));
    Transform* t = transform();
    Paint<engine::Image>(t, "Header/Panel/PlayerA", *record, ThemeColor::PlayerA);
    Paint<engine::Image>(t, "Header/Panel/PlayerB", *record, ThemeColor::PlayerB);
    Paint<engine::Image>(t, "Header/Panel/BGColor", *record, ThemeColor::Background);
    if (Transform* title = t->Find("Header/Title"))
        if (auto* text = title->gameObject()->GetComponent<engine::Text>())
            text->text = Format("variant{0}", record->variantIndex);
    // The applied theme starts out selected too. A later click moves only the selection, so
    // isApplied and the check mark stay as set here.
    isSelected = applied;
    isApplied = applied;
    Show(t, "Header/Check", applied);
    Show(t, "Header/Border", applied);
    Paint<engine::Image>(t, "Body/Ref/PlayerA/Body", *record, ThemeColor::PlayerA);
    Paint<engine::Image>(t, "Body/Ref/PlayerB/Body", *record, ThemeColor::PlayerB);
    Paint<engine::RawImage>(t, "Body/Ref", *record, ThemeColor::Background);
}

void ThemeTile::SetSelected(bool selected) {
    Show(transform(), "Header/Border", selected);
    isSelected = selected;
}

void ThemeTile::OnPointerClick() {
    // A listener may destroy this tile, so the Ref is tested after Invoke before any member is
    // touched again.
    Ref<ThemeTile> self(this);
    themeTileClickEvent.Invoke(theme, this);
    if (!self) return;
    if (buttonSounds) buttonSounds->PlayPressedSound();
    Transform* parent = transform()->parent();
    if (!parent) {
        SetSelected(true);
        return;
    }
    for (int i = 0; i < parent->childCount(); ++i) {
        GameObject* child = parent->GetChild(i)->gameObject();
        // Inactive siblings are passed over and keep their border state; among the active ones,
        // only the clicked tile ends up selected.
        if (!child->activeInHierarchy()) continue;
        if (auto* tile = child->GetComponent<ThemeTile>()) tile->SetSelected(tile == this);
    }
}

void ThemeTile::Start() {
    buttonSounds = GetComponent<ButtonSounds>();
}

void ThemeTile::OnDestroy() {
    themeTileClickEvent.RemoveAllListeners();
}

bool ThemeTile::HandleScriptClick() {
    // OnPointerClick doesn't test interactability itself, so the script route checks it here and
    // reports a refused click.
    if (!IsInteractable()) return false;
    OnPointerClick();
    return true;
}

}  // namespace tallowen
