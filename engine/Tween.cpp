/*
 * Turns elapsed time into eased values and writes them to a transform, one step per frame. Float
 * is the shared driver: it measures progress, shapes it with Evaluate and hands the result to a
 * callback. The transform tweens read their starting value once, then await Float with a callback
 * that does the writing.
 */
#include "engine/Tween.h"

#include <cmath>

#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {

float Tween::Evaluate(Ease ease, float t) {
    t = Clamp01(t);
    constexpr float c1 = 1.70158f, c3 = c1 + 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::OutBack:
            // With c3 equal to c1 + 1 the curve starts at 0 and ends at 1, yet passes 1 on the
            // way: t = 0.5 gives about 1.088.
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
    }
    return t;
}

Routine Tween::Float(float from, float to, float seconds, Ease ease, std::function<void(float)> apply,
                     bool unscaled) {
    auto now = [unscaled] { return unscaled ? Time::realtimeSinceStartupAsDouble() : Time::timeAsDouble(); };
    double start = now();
    // Zero or negative seconds skips the loop, so nothing is divided by zero and the end value is
    // applied at once.
    while (seconds > 0) {
        float t = static_cast<float>((now() - start) / seconds);
        if (t >= 1) break;
        apply(Lerp(from, to, Evaluate(ease, t)));
        co_await NextFrame();
    }
    apply(to);
}

// The appliers capture by reference what the routine's own frame holds: GCC 12 releases a copy
// captured inside a co_await expression twice when the routine is stopped mid-way.
Routine Tween::ScaleTo(Ref<Transform> target, Vector3 to, float seconds, Ease ease, bool unscaled) {
    if (!target) co_return;
    Vector3 from = target->localScale();
    co_await Float(
        0, 1, seconds, ease,
        [&](float k) {
            if (target) target->SetLocalScale(from + (to - from) * k);
        },
        unscaled);
}

Routine Tween::LocalMoveX(Ref<Transform> target, float x, float seconds, Ease ease, bool unscaled) {
    if (!target) co_return;
    float from = target->localPosition().x;
    co_await Float(
        from, x, seconds, ease,
        [&](float v) {
            if (!target) return;
            // Read afresh at each step, so changes made to y and z during the tween are kept.
            Vector3 p = target->localPosition();
            p.x = v;
            target->SetLocalPosition(p);
        },
        unscaled);
}

Routine Tween::ShakeScale(Ref<Transform> target, float seconds, float strength, bool unscaled) {
    if (!target) co_return;
    Vector3 rest = target->localScale();
    co_await Float(
        0, 1, seconds, Ease::Linear,
        [&](float k) {
            if (!target) return;
            // A few swings that die out towards the end.
            float swing = std::sin(k * 6.2831853f * 5) * strength * (1 - k);
            // Five full swings in x and y: with strength 0.2, k = 0.05 is the first peak and adds
            // 0.19.
            target->SetLocalScale(rest + Vector3(swing, swing, 0));
        },
        unscaled);
    if (target) target->SetLocalScale(rest);
}

}  // namespace engine
