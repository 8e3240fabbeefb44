/*
 * Keeps a switch's state and look in step: clicks on the Button beside it and calls from code both
 * end in SetToggle, which redraws at once.
 */
#include "engine/ui/kit/Switch.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace engine {

void Switch::SetToggle(bool on) {
    isOn = on;
    UpdateLook();
}

void Switch::Toggle() {
    SetToggle(!isOn);
}

void Switch::UpdateLook() {
    if (auto* h = handle.get()) {
        float x = isOn ? 1.0f : 0.0f;
        // Anchor and pivot move together, so with no offset the knob stays inside its track: at 1
        // its right edge meets the track's right edge.
        h->anchorMin.x = h->anchorMax.x = x;
        h->pivot.x = x;
    }
    if (auto* bg = background.get()) bg->color = isOn ? onColor : offColor;
}

void Switch::OnEnable() {
    UpdateLook();
    if (auto* button = GetComponent<Button>()) listener_ = button->onClick.AddListener([this] { Toggle(); });
}

void Switch::OnDisable() {
    if (auto* button = GetComponent<Button>()) button->onClick.RemoveListener(listener_);
    listener_ = 0;
}

}  // namespace engine
