#pragma once
// The framework's scene-change overlay. PerformSceneTransition fades the overlay in over half the
// duration (game time), loads the scene behind it while "Loading..." shows, holds until the new
// scene releases it with DoTransitionOut, fades out over the other half, reports the whole change's
// real seconds to the release's callback and destroys its object. The object survives the load for
// that. One overlay serves one change. The object variant changes nothing.
//
// The overlay object carries a Canvas, a CanvasGroup (its alpha is the overlay's opacity) and a
// child "Loading" with a Text; BuildOverlay makes one.
#include <functional>
#include <string>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/GameCommon.h"
#include "game/framework/SceneSingleton.h"

namespace tallowen {

enum class CutSceneTransitionType : int32_t { Scene = 0, Object = 1 };

class CutSceneManager : public Component, public SceneSingleton<CutSceneManager> {
public:
    std::string sceneName;
    float duration = 1;
    float startLoad = 0;
    bool transitionOut = false;
    Ref<GameObject> fromGO, toGO;
    std::function<void(float)> transitionCompleteCallback;
    CutSceneTransitionType cutSceneTransitionType = CutSceneTransitionType::Scene;

    void PerformSceneTransition(const std::string& _sceneName, float _duration);
    void DoTransitionOut(std::function<void(float)> endCallback);
    // Kept for the framework's callers; it leaves both objects as they are.
    void PerformObjectVisiblityTransition(GameObject* _fromGO, GameObject* _toGo, float _duration);

    // A ready overlay object: full-screen veil, canvas group at alpha 0, the "Loading" label.
    static CutSceneManager* BuildOverlay(Color veil = Color{0.08f, 0.09f, 0.12f, 1});

    void Awake() override { BecomeInstance(); }

private:
    Routine DoTransition();
};

}  // namespace tallowen
