/*
 * Holds the frame clock in state obtained from EngineContext. Advance moves totals, deltas and the
 * frame count together, and the getters only read them, so values hold still between two calls.
 */
#include "engine/Time.h"

#include "engine/EngineContext.h"

namespace engine {

namespace {
struct Clock {
    // Totals are doubles because a float near 86400 s, one day, can only step by 1/128 s.
    double time = 0, unscaled = 0, real = 0;
    float delta = 0, unscaledDelta = 0, scale = 1;
    int frames = 0;
};
Clock& C() {
    return EngineContext::State<Clock>();
}
}  // namespace

float Time::time() {
    return static_cast<float>(C().time);
}
double Time::timeAsDouble() {
    return C().time;
}
float Time::deltaTime() {
    return C().delta;
}
float Time::unscaledDeltaTime() {
    return C().unscaledDelta;
}
float Time::unscaledTime() {
    return static_cast<float>(C().unscaled);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(C().real);
}
double Time::realtimeSinceStartupAsDouble() {
    return C().real;
}
float Time::timeScale() {
    return C().scale;
}
void Time::SetTimeScale(float scale) {
    C().scale = scale < 0 ? 0 : scale;
}
int Time::frameCount() {
    return C().frames;
}

void Time::Advance(double realSeconds) {
    Clock& c = C();
    // A clock that ran backwards gives a frame of zero length, which still counts in frames.
    if (realSeconds < 0) realSeconds = 0;
    c.unscaledDelta = static_cast<float>(realSeconds);
    c.delta = static_cast<float>(realSeconds * c.scale);
    c.time += realSeconds * c.scale;
    c.unscaled += realSeconds;
    c.real += realSeconds;
    ++c.frames;
}

void Time::Reset() {
    // The scale returns to 1 as well.
    C() = Clock{};
}

}  // namespace engine
