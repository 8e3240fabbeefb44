#pragma once
// Scenes are registered builders. A builder runs with waking held back, like a template, so every
// component's settings are in place before its Awake.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

// Keeps a root object (and its children) across scene loads.
void DontDestroyOnLoad(GameObject* go);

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
