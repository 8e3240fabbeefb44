#pragma once
// Scenes are registered builders; templates (Prefab) are functions that build an object tree. Both
// build with waking held back, so every component's settings are in place before its Awake.
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// Keeps a root object (and its children) across scene loads.
void DontDestroyOnLoad(GameObject* go);

struct Scene {
    std::string name;
    int handle = 0;
    bool IsValid() const { return handle != 0; }
};

class AsyncOperation {
public:
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : 0.0f; }
    // Called once the operation is done (at once if it already is).
    void OnCompleted(std::function<void()> cb);

private:
    friend class SceneManager;
    void Finish();
    bool done_ = false;
    std::vector<std::function<void()>> completed_;
};

class SceneManager {
public:
    using Builder = std::function<void()>;
    static void RegisterScene(const std::string& name, Builder build);
    static bool HasScene(const std::string& name);
    // Unloads every object of the current scene (keeping DontDestroyOnLoad ones) and builds `name`
    // now. Unknown names log an error and change nothing.
    static bool LoadScene(const std::string& name);
    // The same, at the start of the next frame. nullptr (and an error line) for unknown names.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static Scene GetActiveScene();

    // Listeners of finished scene loads; returns an id for RemoveSceneLoaded.
    static int AddSceneLoaded(std::function<void(const Scene&)> cb);
    static void RemoveSceneLoaded(int id);

    // Frame loop only.
    static void RunPendingLoad();
    static void Reset();
};

}  // namespace engine
