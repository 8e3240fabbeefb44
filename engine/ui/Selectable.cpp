/*
 * Checks the widget's own state first, then climbs from its object to the root, where one enabled,
 * non-interactable CanvasGroup is enough to refuse.
 */
#include "engine/ui/Selectable.h"

#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled() || destroyPending()) return false;
    for (const GameObject* go = gameObject(); go; go = go->parent())
        for (auto* group : go->GetComponents<CanvasGroup>())
            if (group->enabled() && !group->interactable) return false;
    return true;
}

}  // namespace engine
