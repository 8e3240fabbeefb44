/*
 * Runs a template's builder between World::BeginBuild and World::EndBuild, then wakes the finished
 * root; if the builder throws, the build is still ended before the exception goes on.
 */
#include "engine/Prefab.h"

#include "engine/Debug.h"
#include "engine/World.h"

namespace engine {

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    if (!prefab.build_) {
        Debug::LogError("Instantiate: the template is empty");
        return nullptr;
    }
    World::BeginBuild();
    GameObject* root = nullptr;
    try {
        root = prefab.build_(parent);
    } catch (...) {
        World::EndBuild();
        throw;
    }
    World::EndBuild();
    if (root) World::Wake(root);
    return root;
}

}  // namespace engine
