/*
 * Keeps the object tree's active state, ownership and lookup by name. Parents own their children,
 * and an object counts as active only when its own flag and those of all its ancestors are set.
 * World creates the objects and is told when a component is attached or that combined state flips.
 */
#include "engine/GameObject.h"

#include "engine/Transform.h"
#include "engine/World.h"

namespace engine {

namespace {
template <class F>
void PreOrderActive(GameObject* go, F&& fn) {
    // An inactive object hides its whole subtree, so the walk stops here.
    if (!go->activeSelf()) return;
    fn(go);
    for (size_t i = 0; i < go->children().size(); ++i) PreOrderActive(go->children()[i].get(), fn);
}
}  // namespace

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return World::NewObject(std::move(name), parent, false);
}
GameObject* GameObject::CreateUI(std::string name, Transform* parent) {
    return World::NewObject(std::move(name), parent, true);
}

GameObject::~GameObject() {
    // Children first, then components, so nothing outlives what it points at.
    children_.clear();
    components_.clear();
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (!g->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool was = activeInHierarchy();
    activeSelf_ = active;
    bool now = activeInHierarchy();
    // Under an inactive parent only the flag changes; World hears nothing until the combined state
    // differs.
    if (was == now) return;
    if (now)
        World::BecameActive(this);
    else
        World::BecameInactive(this);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The owner and name are set before World::Attached runs, so it sees a component already in
    // place.
    raw->gameObject_ = this;
    raw->SetName(name());
    components_.push_back(std::move(c));
    World::Attached(raw);
}

int GameObject::scene() const {
    const GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g->scene_;
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name() : name();
}

GameObject* GameObject::Find(std::string_view name) {
    auto& roots = World::roots();
    if (name.find('/') != std::string_view::npos) {
        std::string_view p = name.front() == '/' ? name.substr(1) : name;
        size_t slash = p.find('/');
        std::string_view rootName = p.substr(0, slash);
        // "Canvas/Game/Divider" splits into the root "Canvas" and the rest "Game/Divider"; a
        // leading slash was dropped above.
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
        for (auto& r : roots) {
            if (r->name() != rootName || !r->activeSelf()) continue;
            Transform* t = rest.empty() ? r->transform() : r->transform()->Find(rest);
            // A miss or an inactive match moves on to the next root, since several may share a
            // name.
            if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
        }
        return nullptr;
    }
    GameObject* found = nullptr;
    for (size_t i = 0; i < roots.size() && !found; ++i)
        PreOrderActive(roots[i].get(), [&](GameObject* go) {
            // The walk can't be cut short, so the check on found keeps the first match in
            // depth-first order.
            if (!found && go->name() == name) found = go;
        });
    return found;
}

}  // namespace engine
