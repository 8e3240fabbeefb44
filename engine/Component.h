#pragma once
// A component: behaviour attached to a game object. The engine calls, in this order:
//   Awake      once, when its object is first active in the hierarchy (at creation if it is)
//   OnEnable   each time it becomes active and enabled
//   Start      once, before its first Update
//   Update / LateUpdate   every frame while active and enabled
//   OnDisable  each time it stops being active and enabled (its routines stop then)
//   OnDestroy  once, when destroyed (only if Awake ran)
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Starts a routine owned by this component; its first step runs before this returns. A component
    // that is not active and enabled starts nothing and logs an error.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    // Update, LateUpdate and OnGUI as given here do nothing but note that this component has none
    // of its own, so the frame loop stops calling them (most components have no per-frame work).
    // An override therefore never calls these.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() { NoOwn(kNoUpdate); }
    virtual void LateUpdate() { NoOwn(kNoLateUpdate); }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnGUI() { NoOwn(kNoGui); }
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Scripts and tests "click" an object by its path; widgets that can be clicked answer true here
    // after acting as a pointer click on them would.
    virtual bool HandleScriptClick() { return false; }

private:
    friend class World;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;
    bool started_ = false;
    static constexpr unsigned char kNoUpdate = 1, kNoLateUpdate = 2, kNoGui = 4;
    unsigned char noOwn_ = 0;  // the per-frame calls found to be the do-nothing ones above
    void NoOwn(unsigned char call);
};

}  // namespace engine

#include "engine/GameObject.h"

template <class T>
T* engine::Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
