#pragma once
// Templates (Prefab) are functions that build an object tree. They build with waking held back, so
// every component's settings are in place before its Awake.
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {

class Prefab {
public:
    // Builds the template's root (and everything under it) under `parent` and returns it.
    using Builder = std::function<GameObject*(Transform* parent)>;
    Prefab() = default;
    Prefab(std::string name, Builder build) : name_(std::move(name)), build_(std::move(build)) {}
    explicit operator bool() const { return static_cast<bool>(build_); }
    const std::string& name() const { return name_; }

private:
    friend GameObject* Instantiate(const Prefab&, Transform*);
    std::string name_;
    Builder build_;
};

// A fresh copy of the template under `parent`. Its components wake before this returns when the copy
// is active in the hierarchy, or later when it is activated. An empty template gives nullptr.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
template <class T>
T* Instantiate(const Prefab& prefab, Transform* parent = nullptr) {
    GameObject* go = Instantiate(prefab, parent);
    return go ? go->GetComponent<T>() : nullptr;
}

}  // namespace engine
