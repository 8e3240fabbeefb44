#pragma once
// Base of the widgets that take pointer clicks: Button, Slider, Dropdown, InputField. The pointer
// router (EventSystem) hands a press to the widget under the pointer; it acts only while it is
// interactable, which a CanvasGroup above it can switch off for a whole subtree (a closing popup does).
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Selectable : public Component {
public:
    bool interactable = true;

    // Active, enabled, interactable, and no enabled CanvasGroup on this object or above it says
    // otherwise.
    bool IsInteractable() const;

    // The router calls these only while IsInteractable(); positions are screen pixels.
    virtual void OnPointerPress(Vector2 /*screen*/) {}
    virtual void OnPointerDrag(Vector2 /*screen*/) {}  // every frame the press is held
    virtual void OnPointerRelease() {}
};

}  // namespace engine
