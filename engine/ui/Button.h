#pragma once
// A clickable widget: a press calls its click listeners in the order they were added.
#include "engine/ui/Listeners.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable {
public:
    Listeners<> onClick;

    // What a pointer click does: nothing when not interactable, else the click. True when it clicked.
    bool Press();

    void OnPointerPress(Vector2) override { Press(); }
    bool HandleScriptClick() override { return Press(); }

protected:
    // Runs just before the listeners; the kit's buttons play their press sound here.
    virtual void OnPressed() {}
};

}  // namespace engine
