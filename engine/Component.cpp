/*
 * Connects a component to the World that runs it. The component keeps its own flags and checks
 * whether a request makes sense, then World does the work for enable changes, skipped per-frame
 * calls and routines.
 */
#include "engine/Component.h"

#include "engine/Debug.h"
#include "engine/World.h"

namespace engine {

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    // Set before World is told, so isActiveAndEnabled already gives the new answer during that
    // call.
    enabled_ = on;
    World::ComponentEnabledChanged(this);
}

void Component::NoOwn(unsigned char call) {
    // Bits add up and aren't cleared here: a component lacking both Update and OnGUI ends with 1 |
    // 4 = 5.
    noOwn_ |= call;
    World::FewerCalls();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    // A component waiting to be destroyed is refused as well, with the same message.
    if (!isActiveAndEnabled() || destroyPending()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" + name() +
                        "' is inactive!");
        return {};
    }
    return World::StartRoutine(this, std::move(routine));
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    World::StopRoutine(handle);
}
void Component::StopAllCoroutines() {
    World::StopRoutines(this);
}

}  // namespace engine
