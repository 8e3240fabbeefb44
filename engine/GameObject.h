#pragma once
// A game object: a name, an active flag, a transform, components and children (which it owns).
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace engine {

class Component;
class Transform;
class RectTransform;

class GameObject final : public Object {
public:
    // Creates an active object under `parent` (or at the root of the active scene). UI objects get a
    // RectTransform. Components added while a template or scene is being built wake when it is done.
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    static GameObject* CreateUI(std::string name, Transform* parent = nullptr);
    ~GameObject() override;

    Transform* transform() const { return transform_; }
    RectTransform* rectTransform() const { return rectTransform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The first object active in the hierarchy with this name, over every loaded scene; a name with
    // '/' is a path from a root object ("Canvas/Game/Divider").
    static GameObject* Find(std::string_view name);

    int scene() const;  // handle of the scene this object belongs to
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    std::string path() const;  // "Canvas/Game/Divider"

private:
    friend class World;
    friend class Transform;
    GameObject() = default;
    void Attach(std::unique_ptr<Component> c);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->CollectInChildren(out, includeInactive);
    }

    Transform* transform_ = nullptr;
    RectTransform* rectTransform_ = nullptr;  // the same transform when it is a UI rectangle
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
    GameObject* parent_ = nullptr;
    bool activeSelf_ = true;
    int scene_ = 0;  // roots only; children belong to their root's scene
};

}  // namespace engine
