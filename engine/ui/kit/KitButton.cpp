/*
 * Plays a sound on a press when the object has an active player, and closes the enclosing popup on
 * a click.
 */
#include "engine/ui/kit/KitButton.h"

#include "engine/GameObject.h"
#include "engine/ui/ButtonSoundPlayer.h"
#include "engine/ui/kit/Popup.h"

namespace engine {

void KitButton::OnPressed() {
    if (auto* sounds = GetComponent<ButtonSoundPlayer>(); sounds && sounds->isActiveAndEnabled())
        sounds->PlayPressedSound();
}

void PopupCloser::OnEnable() {
    auto* button = GetComponent<Button>();
    if (!button) return;
    // The listener holds the object, not a popup: the owner is searched for at each click, among
    // whatever parents exist then.
    GameObject* self = gameObject();
    listener_ = button->onClick.AddListener([self] {
        if (auto* popup = Popup::Owning(self)) popup->Close();
    });
}

void PopupCloser::OnDisable() {
    if (auto* button = GetComponent<Button>()) button->onClick.RemoveListener(listener_);
    listener_ = 0;
}

}  // namespace engine
