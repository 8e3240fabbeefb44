/*
 * Turns mouse state into presses, drags and releases on widgets. A raycast walks the canvases in
 * drawing order and keeps the last graphic hit, then WidgetAt climbs from that graphic to its
 * nearest active Selectable. Update remembers the widget that took the press, so later drags and
 * the release go to it wherever the pointer has moved. The current instance and the record of
 * which one routed the frame live in the engine context, shared by all instances.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/Canvas.h"
#include "engine/EngineContext.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

namespace engine {

namespace {
// Which EventSystem routed which frame, so a second one in the scene stays quiet.
struct Routed {
    Ref<EventSystem> by;
    int frame = -1;
};
struct EventSystemState {
    Ref<EventSystem> current;
    Routed lastRouted;
};
Ref<EventSystem>& Current() {
    return EngineContext::State<EventSystemState>().current;
}
Routed& LastRouted() {
    return EngineContext::State<EventSystemState>().lastRouted;
}

Selectable* Press(Vector2 p);

// Tests the axis-aligned box around the four corners, so a rotated rectangle is also hit in the
// empty corners of its box.
bool HitBy(const Graphic* g, Vector2 p) {
    auto* rt = g->gameObject()->rectTransform();
    if (!rt) return false;
    Vector3 c[4];
    rt->GetWorldCorners(c);
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (auto& v : c) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    // The right and top edges are excluded, so a point on the border between two adjoining
    // rectangles hits just one of them.
    return p.x >= minX && p.x < maxX && p.y >= minY && p.y < maxY;
}

bool BlocksNothing(const GameObject* go) {
    for (auto* group : go->GetComponents<CanvasGroup>())
        if (group->enabled() && !group->blocksRaycasts) return true;
    return false;
}

void Visit(const GameObject* go, Vector2 p, Graphic*& top) {
    // Returning here prunes the whole subtree, not just this object.
    if (!go->activeSelf() || go->destroyPending() || BlocksNothing(go)) return;
    // Each hit replaces the previous one, and children come after their parent in order, so `top`
    // ends as the one drawn last.
    for (auto* g : go->GetComponents<Graphic>())
        if (g->raycastTarget && g->isActiveAndEnabled() && HitBy(g, p)) top = g;
    for (auto& child : go->children()) Visit(child.get(), p, top);
}

// Nested canvases are reached by Visit from their outer canvas; starting from them as well would
// visit them twice and out of order.
bool HasCanvasAbove(const GameObject* go) {
    for (const GameObject* g = go->parent(); g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>(); c && c->enabled()) return true;
    return false;
}
}  // namespace

EventSystem* EventSystem::current() {
    return Current().get();
}

Graphic* EventSystem::RaycastTopmost(Vector2 p) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : Canvas::all())
        if (c->isActiveAndEnabled() && !HasCanvasAbove(c->gameObject())) canvases.push_back(c);
    // A stable sort keeps canvases of equal sortingOrder in the order Canvas::all() lists them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    Graphic* top = nullptr;
    for (Canvas* c : canvases) {
        // Ancestors of a canvas object can still hide it from the pointer.
        bool hidden = false;
        for (const GameObject* g = c->gameObject()->parent(); g; g = g->parent())
            if (BlocksNothing(g)) hidden = true;
        if (!hidden) Visit(c->gameObject(), p, top);
    }
    return top;
}

Selectable* EventSystem::WidgetAt(Vector2 p) {
    Graphic* g = RaycastTopmost(p);
    if (!g) return nullptr;
    // A disabled Selectable is passed over and the climb goes on, whereas one that is merely not
    // interactable is returned and so shields its ancestors.
    for (GameObject* go = g->gameObject(); go; go = go->parent())
        for (auto* s : go->GetComponents<Selectable>())
            if (s->isActiveAndEnabled()) return s;
    return nullptr;
}

bool EventSystem::IsPointerOverUI(Vector2 p) {
    return RaycastTopmost(p) != nullptr;
}

namespace {
// The press itself; returns the widget that took it.
Selectable* Press(Vector2 p) {
    Selectable* s = EventSystem::WidgetAt(p);
    InputField* editing = InputField::focused();
    // Runs before the interactable check, so a press on empty space or on an inert widget also
    // ends editing.
    if (editing && editing != s) editing->Unfocus();
    if (!s || !s->IsInteractable()) return nullptr;
    // The handler may destroy its own widget, so the result is read back through the Ref and not
    // the raw pointer.
    Ref<Selectable> keep(s);
    s->OnPointerPress(p);
    return keep.get();
}
}  // namespace

bool EventSystem::PressAt(Vector2 p) {
    // Leaves pressed_ alone, so no drag or release follows such a press.
    return Press(p) != nullptr;
}

void EventSystem::Awake() {
    if (!Current()) Current() = this;
}

void EventSystem::OnDestroy() {
    if (Current().get() == this) Current().reset();
}

void EventSystem::Update() {
    int frame = Time::frameCount();
    auto& routed = LastRouted();
    // The first instance to update in a frame claims it. If the claimant is gone, another may take
    // over in the same frame.
    if (routed.frame == frame && routed.by && routed.by.get() != this) return;
    routed.by = this;
    routed.frame = frame;
    Vector2 p(Input::mousePosition());
    if (Input::GetMouseButtonDown(0)) {
        pressed_ = Press(p);
    } else if (Input::GetMouseButton(0)) {
        if (auto* s = pressed_.get(); s && s->IsInteractable()) s->OnPointerDrag(p);
    }
    // Tested apart from the press, so a press and release within one frame both get delivered.
    if (Input::GetMouseButtonUp(0)) {
        if (auto* s = pressed_.get(); s && s->IsInteractable()) s->OnPointerRelease();
        pressed_.reset();
    }
}

}  // namespace engine
