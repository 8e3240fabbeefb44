#pragma once
// Small tweens as routines: the caller starts them on one of its own components with StartCoroutine,
// so they stop with that component. Each step applies the eased value; the last step applies the end
// value exactly. A tween whose target object is gone stops quietly.
#include <functional>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class Transform;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack, InBack };

class Tween {
public:
    Tween() = delete;
    static float Evaluate(Ease ease, float t);  // t in 0..1

    // Calls apply(eased value) once per frame from `from` to `to` over `seconds`; real time when
    // `unscaled` (UI keeps moving while the game is paused), game time otherwise.
    static Routine Float(float from, float to, float seconds, Ease ease, std::function<void(float)> apply,
                         bool unscaled = true);
    // The transform's local scale, from where it is now to `to`.
    static Routine ScaleTo(Ref<Transform> target, Vector3 to, float seconds, Ease ease, bool unscaled = true);
    // The transform's local x, from where it is now to `x`.
    static Routine LocalMoveX(Ref<Transform> target, float x, float seconds, Ease ease, bool unscaled = true);
    // Shakes the local scale around where it is now by up to `strength`, dying out, and puts it back.
    static Routine ShakeScale(Ref<Transform> target, float seconds, float strength, bool unscaled = true);
};

}  // namespace engine
