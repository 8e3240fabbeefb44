#pragma once
// The engine's internals: every loaded object, the frame loop's phases, routines, deferred
// destruction and scene loading. Game code uses GameObject, Component, SceneManager and Engine.
#include <functional>
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Routine.h"

namespace engine {

struct LiveComponent;

class World {
public:
    // Objects and hierarchy.
    static GameObject* NewObject(std::string name, Transform* parent, bool ui);
    static void Reparent(GameObject* go, GameObject* newParent);
    static std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject* go);
    static const std::vector<std::unique_ptr<GameObject>>& roots();
    static int activeScene();
    static void SetActiveScene(int handle);
    static void SetSceneOf(GameObject* root, int handle);
    static constexpr int kPersistentScene = 0;  // objects kept across scene loads

    // Lifecycle.
    static void Attached(Component* c);
    static void BecameActive(GameObject* go);
    static void BecameInactive(GameObject* go);
    static void ComponentEnabledChanged(Component* c);
    static void QueueDestroy(Object* o, float delay);
    static void FlushDestroyed();
    static void DestroyScene(int handle);  // now, with OnDisable/OnDestroy

    // While building a template or a scene, components wait to wake until the build is done.
    static void BeginBuild();
    static void EndBuild();
    static bool building();
    static void Wake(GameObject* root);

    // Routines.
    static RoutineHandle StartRoutine(Component* owner, Routine routine);
    static void StopRoutine(const RoutineHandle& h);
    static void StopRoutines(Component* owner);
    static void AdvanceRoutines(Routine::Phase phase);
    static size_t runningRoutineCount();

    // Frame phases.
    static void RunStartAndUpdate();
    static void RunLateUpdate();
    static void RunDelayedDestroys();
    static void ForEachComponent(const std::function<void(Component*)>& fn);  // active and enabled, in order
    // The active and enabled components that may have an OnGUI of their own, in order.
    static void GuiComponents(std::vector<Component*>& out);

    // Tells the frame loop its list of components is out of date: the tree's shape or order, or who
    // is active or enabled in it, changed.
    static void TreeChanged();
    // An object switched on or off: TreeChanged, unless nothing under it takes part in a per-frame
    // call, when only the full list of components is out of date.
    static void Toggled(GameObject* go);
    // Goes up on every such change (a component added or removed included): a lookup over the tree
    // or an object's components may be kept while it stays the same.
    static uint64_t treeVersion();

    // A component started, or found one of its per-frame calls to be the base's empty one: the
    // frame loop narrows its lists of whom to call.
    static void FewerCalls();

    static void Clear();  // destroys everything at once: tests and shutdown

private:
    static const std::shared_ptr<std::vector<LiveComponent>>& CallsFor(int kind);
    static bool Wants(const Component* c, int kind);
};

}  // namespace engine
