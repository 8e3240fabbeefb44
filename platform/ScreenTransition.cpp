/*
 * Play checks the scene name, builds a cover object that outlives scene loads, copies the settings
 * onto it and starts its coroutine. From there Cover::Run carries the work alone: fade in, load,
 * wait, fade out, destroy. Run reads just the cover's own copies, so the component that started it
 * may vanish with the old scene.
 */
#include "platform/ScreenTransition.h"

#include <algorithm>

#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace platform {

using namespace engine;

namespace {
// Lives on the cover, so the routine outlives the scene that asked for it.
class Cover : public Component {
public:
    std::string sceneName;
    float fadeIn = 0, fadeOut = 0;

    Routine Run() {
        auto* group = GetComponent<CanvasGroup>();
        // A fadeIn of 0 skips the loop, so nothing divides by zero. With 0.1 and 16 ms frames it
        // takes seven frames: 7 * 0.016 = 0.112, clamped to full alpha.
        for (float t = 0; t < fadeIn;) {
            t += Time::unscaledDeltaTime();
            group->alpha = std::clamp(t / fadeIn, 0.0f, 1.0f);
            co_await EndOfFrame();
        }
        group->alpha = 1;
        // A null load skips the wait, and the cover still fades away.
        auto load = SceneManager::LoadSceneAsync(sceneName);
        while (load && !load->isDone()) co_await NextFrame();
        co_await NextFrame();  // the new scene draws its first frame under the cover
        // The new scene takes taps while the cover fades away.
        group->blocksRaycasts = false;
        Debug::Log("ScreenTransition: " + sceneName + " shown");
        for (float t = 0; t < fadeOut;) {
            t += Time::unscaledDeltaTime();
            group->alpha = std::clamp(1 - t / fadeOut, 0.0f, 1.0f);
            co_await EndOfFrame();
        }
        Object::Destroy(gameObject());
    }
};
}  // namespace

void ScreenTransition::Play() {
    if (playing_) return;
    // Checked before playing_ is set, so a wrong name does not block a later Play.
    if (!SceneManager::HasScene(sceneName)) {
        Debug::LogError("ScreenTransition: no scene named \"" + sceneName + "\" to load");
        return;
    }
    playing_ = true;
    GameObject* go = GameObject::CreateUI(kCoverName);
    go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    go->AddComponent<CanvasGroup>()->alpha = 0;
    go->AddComponent<Image>()->color = color;
    DontDestroyOnLoad(go);
    auto* cover = go->AddComponent<Cover>();
    cover->sceneName = sceneName;
    cover->fadeIn = fadeInSeconds;
    cover->fadeOut = fadeOutSeconds;
    cover->StartCoroutine(cover->Run());
}

}  // namespace platform
