#pragma once
// The game's managers are components reached through the one that woke last: it becomes "the"
// instance in its Awake and gives the place up in its OnDestroy (only while it still holds it, so a
// newer one is kept). The instance is a Ref, so it reads none as soon as its object is gone, and a
// reset of the engine, which destroys every object, leaves no manager behind.
//
//   class SaveManager : public Component, public SceneSingleton<SaveManager> { ... };
//   void SaveManager::Awake() { BecomeInstance(); ... }
//   void SaveManager::OnDestroy() { LeaveInstance(); ... }
#include "engine/Object.h"

namespace tallowen {

template <class T>
class SceneSingleton {
public:
    static T* Instance() { return instance.get(); }
    static inline engine::Ref<T> instance;

protected:
    void BecomeInstance() { instance = static_cast<T*>(this); }
    void LeaveInstance() {
        if (instance == static_cast<T*>(this)) instance = nullptr;
    }
};

}  // namespace tallowen
