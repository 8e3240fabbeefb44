#pragma once
// Routes the primary pointer to the UI. On a press it finds the topmost raycast-target graphic under
// the pointer and hands the press to the widget that owns it (the graphic's object or its nearest
// ancestor carrying a Selectable). "Topmost" follows drawing order: canvases by sortingOrder (ties in
// the order they were enabled), then hierarchy order within a canvas; what is drawn later is on top.
// A CanvasGroup with blocksRaycasts off hides its subtree from the pointer. A press that hits no
// widget does nothing here (the graphic still swallows it for the UI).
//
// One EventSystem component in a scene is enough; a second one in the same frame does nothing.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Graphic;
class Selectable;

class EventSystem : public Component {
public:
    static EventSystem* current();

    // The topmost raycast target under a screen point, or nullptr.
    static Graphic* RaycastTopmost(Vector2 screen);
    // The widget that a press at this point goes to (maybe not interactable), or nullptr.
    static Selectable* WidgetAt(Vector2 screen);
    // A press at this point, as the router handles it: true when a widget took it.
    static bool PressAt(Vector2 screen);
    // Whether a press at this point lands on the UI at all (any raycast target).
    static bool IsPointerOverUI(Vector2 screen);

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    Ref<Selectable> pressed_;
};

}  // namespace engine
