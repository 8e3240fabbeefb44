/*
 * Runs one scene change as a coroutine that outlives the scene it started in.
 * PerformSceneTransition records the target and starts DoTransition; DoTransitionOut stores a
 * callback and raises a flag that the coroutine polls at the end of a frame. A release given
 * before the load is done is therefore kept and ends the wait at once. BuildOverlay makes the
 * object whose parts DoTransition looks up by type and by child name.
 */
#include "game/framework/CutSceneManager.h"

#include <algorithm>

#include "engine/Canvas.h"
#include "engine/ui/Image.h"

namespace tallowen {

void CutSceneManager::PerformSceneTransition(const std::string& _sceneName, float _duration) {
    if (_sceneName.empty()) {
        Debug::LogError("CutSceneManager: Can't transition with empty scene name");
        return;
    }
    if (_duration == 0) Debug::LogWarning("CutSceneManager: Duration is 0, it will be instant");
    cutSceneTransitionType = CutSceneTransitionType::Scene;
    sceneName = _sceneName;
    duration = _duration;
    StartCoroutine(DoTransition());
}

void CutSceneManager::DoTransitionOut(std::function<void(float)> endCallback) {
    transitionCompleteCallback = std::move(endCallback);
    Debug::Log("CutSceneManager: DoTransitionOut");
    transitionOut = true;
}

void CutSceneManager::PerformObjectVisiblityTransition(GameObject* _fromGO, GameObject* _toGo,
                                                       float _duration) {
    // Recorded only: the variant never had a visible behaviour, and nothing in the game relies on one.
    cutSceneTransitionType = CutSceneTransitionType::Object;
    fromGO = _fromGO;
    toGO = _toGo;
    duration = _duration;
}

Routine CutSceneManager::DoTransition() {
    startLoad = Time::realtimeSinceStartup();
    // Draws the overlay above canvases with a lower sorting order.
    if (auto* canvas = GetComponent<Canvas>()) canvas->sortingOrder = 20;
    // Has to come before the load, which would otherwise take this object and its running
    // coroutine away with the old scene.
    DontDestroyOnLoad(gameObject());
    auto* group = GetComponent<engine::CanvasGroup>();
    Transform* loadingChild = transform()->Find("Loading");
    Ref<engine::Text> loading =
        loadingChild ? loadingChild->gameObject()->GetComponent<engine::Text>() : nullptr;

    Debug::Log("CutSceneManager: Fade In...");
    float clock = 0;
    // With duration 1, half is 0.5, and a clock of 0.25 gives alpha 0.5 in either fade. With
    // duration 0 both loops are skipped, so nothing divides by zero and alpha is left alone.
    const float half = duration * 0.5f;
    while (clock < half) {
        clock += Time::deltaTime();
        if (group) group->alpha = std::clamp(clock / half, 0.0f, 1.0f);
        co_await EndOfFrame();
    }
    if (cutSceneTransitionType == CutSceneTransitionType::Scene) {
        Debug::Log("CutSceneManager: LoadSceneAsync Loading");
        auto load = SceneManager::LoadSceneAsync(sceneName);
        while (load && !load->isDone()) {
            if (loading) loading->text = "Loading...";
            co_await EndOfFrame();
        }
        load.reset();
    }
    co_await EndOfFrame();
    Debug::Log("CutSceneManager: LoadSceneAsync Done");
    while (!transitionOut) co_await EndOfFrame();

    Debug::Log("CutSceneManager: Fade Out...");
    clock = 0;
    while (clock < half) {
        clock += Time::deltaTime();
        if (group) group->alpha = std::clamp(1 - clock / half, 0.0f, 1.0f);
        co_await EndOfFrame();
    }
    co_await EndOfFrame();
    float elapsed = Time::realtimeSinceStartup() - startLoad;
    Debug::Log(Format("CutSceneManager: Scene {0} loaded in {1}", sceneName, elapsed));
    // Called while the overlay object still exists; its destruction is requested afterwards.
    if (transitionCompleteCallback) transitionCompleteCallback(elapsed);
    Object::Destroy(gameObject());
}

CutSceneManager* CutSceneManager::BuildOverlay(Color veil) {
    GameObject* go = GameObject::CreateUI("CutSceneOverlay");
    go->AddComponent<Canvas>();
    go->AddComponent<engine::CanvasGroup>()->alpha = 0;
    auto* image = go->AddComponent<engine::Image>();
    image->color = veil;
    // The name must stay "Loading", because DoTransition finds the label by it.
    GameObject* label = GameObject::CreateUI("Loading", go->transform());
    auto* rt = label->rectTransform();
    // Anchors at opposite corners with no extra size stretch the label over the whole overlay.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    auto* text = label->AddComponent<engine::Text>();
    text->color = Color::White();
    text->fontSize = 56;
    text->raycastTarget = false;
    return go->AddComponent<CutSceneManager>();
}

}  // namespace tallowen
