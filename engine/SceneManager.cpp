#include "engine/SceneManager.h"

#include <map>
#include <set>

#include "engine/Debug.h"
#include "engine/EngineContext.h"
#include "engine/World.h"

namespace engine {

namespace {
struct SceneState {
    std::map<std::string, SceneManager::Builder> builders;
    Scene active{"", 1};
    int nextHandle = 2;
    std::string pendingName;
    std::shared_ptr<AsyncOperation> pendingOp;
    std::vector<std::pair<int, std::function<void(const Scene&)>>> loaded;
    int nextListener = 1;
};
SceneState& S() {
    return EngineContext::State<SceneState>();
}
}  // namespace

void DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    if (go->parent()) {
        Debug::LogWarning(
            "DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return;
    }
    World::SetSceneOf(go, World::kPersistentScene);
}

void AsyncOperation::OnCompleted(std::function<void()> cb) {
    if (!cb) return;
    if (done_)
        cb();
    else
        completed_.push_back(std::move(cb));
}

void AsyncOperation::Finish() {
    done_ = true;
    auto cbs = std::move(completed_);
    completed_.clear();
    for (auto& cb : cbs) cb();
}

void SceneManager::RegisterScene(const std::string& name, Builder build) {
    S().builders[name] = std::move(build);
}
bool SceneManager::HasScene(const std::string& name) {
    return S().builders.count(name) > 0;
}

bool SceneManager::LoadScene(const std::string& name) {
    auto it = S().builders.find(name);
    if (it == S().builders.end()) {
        Debug::LogError("SceneManager: no scene named '" + name + "' is registered");
        return false;
    }
    World::DestroyScene(S().active.handle);
    // What the builder makes is every root that was not there before, including roots it keeps
    // across loads with DontDestroyOnLoad (those no longer carry the new scene's handle).
    std::set<GameObject*> before;
    for (auto& r : World::roots()) before.insert(r.get());
    Scene scene{name, S().nextHandle++};
    S().active = scene;
    World::SetActiveScene(scene.handle);
    World::BeginBuild();
    try {
        it->second();
    } catch (...) {
        World::EndBuild();
        throw;
    }
    World::EndBuild();
    // Wake what the builder made, root by root (the list may grow while it wakes).
    std::vector<GameObject*> fresh;
    for (auto& r : World::roots())
        if (!before.count(r.get())) fresh.push_back(r.get());
    for (GameObject* r : fresh) World::Wake(r);
    auto listeners = S().loaded;
    for (auto& [id, cb] : listeners) cb(scene);
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    if (!HasScene(name)) {
        Debug::LogError("SceneManager: no scene named '" + name + "' is registered");
        return nullptr;
    }
    auto op = std::shared_ptr<AsyncOperation>(new AsyncOperation());
    // A newer request replaces one that has not started yet; the old one still completes.
    if (S().pendingOp) {
        auto older = S().pendingOp;
        op->OnCompleted([older] { older->Finish(); });
    }
    S().pendingName = name;
    S().pendingOp = op;
    return op;
}

void SceneManager::RunPendingLoad() {
    if (!S().pendingOp) return;
    auto op = std::exchange(S().pendingOp, nullptr);
    std::string name = std::exchange(S().pendingName, {});
    LoadScene(name);
    op->Finish();
}

Scene SceneManager::GetActiveScene() {
    return S().active;
}

int SceneManager::AddSceneLoaded(std::function<void(const Scene&)> cb) {
    int id = S().nextListener++;
    S().loaded.emplace_back(id, std::move(cb));
    return id;
}

void SceneManager::RemoveSceneLoaded(int id) {
    auto& l = S().loaded;
    std::erase_if(l, [&](auto& p) { return p.first == id; });
}

void SceneManager::Reset() {
    S().active = Scene{"", 1};
    S().pendingOp.reset();
    S().pendingName.clear();
    S().loaded.clear();
}

}  // namespace engine
