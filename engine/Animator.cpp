#include "engine/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Time.h"

namespace engine {

namespace {
// How many turns of a looping clip deliver their events in one step; a bigger step skips the rest.
constexpr int kEventTurnsPerStep = 64;
}  // namespace

void AnimationClip::AddEvent(AnimationEvent event) {
    auto at = std::upper_bound(events.begin(), events.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events.insert(at, std::move(event));
}

void Animator::AddState(const std::string& stateName, AnimationClipPtr clip) {
    for (auto& [name, c] : states_)
        if (name == stateName) {
            c = std::move(clip);
            return;
        }
    states_.emplace_back(stateName, std::move(clip));
}

bool Animator::HasState(const std::string& stateName) const {
    return std::any_of(states_.begin(), states_.end(), [&](auto& s) { return s.first == stateName; });
}

std::vector<AnimationClipPtr> Animator::clips() const {
    std::vector<AnimationClipPtr> out;
    for (auto& s : states_)
        if (s.second && std::find(out.begin(), out.end(), s.second) == out.end()) out.push_back(s.second);
    return out;
}

float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Animator::Play(const std::string& stateName) {
    AnimationClipPtr clip;
    for (auto& s : states_)
        if (s.first == stateName) clip = s.second;
    if (!clip) {
        Debug::LogWarning("Animator: no state named " + stateName + " on " + gameObject()->name());
        return;
    }
    current_ = stateName;
    clip_ = clip;
    time_ = 0;
    playing_ = true;
    Sample(*clip);
    // Keep the clip alive through its own events: a receiver may play another state.
    FireBetween(*clip, 0, 0, true);
    if (playing_ && clip_ == clip && clip->length <= 0 && !clip->loop) {
        playing_ = false;
    }
}

void Animator::StopPlayback() {
    playing_ = false;
}

void Animator::Update() {
    if (!playing_ || !clip_) return;
    AnimationClipPtr clip = clip_;
    float from = time_;
    float to = from + Time::deltaTime();
    if (to == from) return;
    if (clip->loop && clip->length > 0) {
        const float length = clip->length;
        // Written as !(to < length) so an infinite or NaN step wraps too, instead of slipping through.
        if (!(to < length)) {
            // Whole turns are counted with fmod, never by subtracting the length in a loop: once `to`
            // is large, subtracting stops changing it and such a loop never ends. The events of a
            // few turns still reach the receivers; the rest of a huge step is skipped silently.
            double rest = std::isfinite(to) ? std::fmod(static_cast<double>(to), length) : 0.0;
            double turns = std::isfinite(to) ? std::floor(static_cast<double>(to) / length) : 1.0;
            int delivered = static_cast<int>(std::min<double>(turns, kEventTurnsPerStep));
            for (int i = 0; i < delivered && playing_ && clip_ == clip; ++i) {
                FireBetween(*clip, i == 0 ? from : 0.0f, length, false);
                FireBetween(*clip, 0, 0, true);
            }
            if (!playing_ || clip_ != clip) return;
            from = 0;
            to = static_cast<float>(rest);
            if (!(to < length)) to = 0;  // fmod's result rounded up to the length itself
        }
        time_ = to;
        Sample(*clip);
        FireBetween(*clip, from, to, false);
        return;
    }
    bool finished = !(to < clip->length);
    time_ = finished ? clip->length : to;
    Sample(*clip);
    if (finished) playing_ = false;
    FireBetween(*clip, from, time_, false);
}

void Animator::Sample(const AnimationClip& clip) {
    if (!clip.sample) return;
    float t = clip.length > 0 ? Clamp01(time_ / clip.length) : 1.0f;
    clip.sample(*gameObject(), t);
}

void Animator::FireBetween(const AnimationClip& clip, float from, float to, bool includeFrom) {
    // Copy: a receiver may add events to the clip while we walk it.
    std::vector<AnimationEvent> due;
    for (auto& e : clip.events)
        if ((includeFrom ? e.time >= from : e.time > from) && e.time <= to) due.push_back(e);
    for (auto& e : due) Deliver(e);
}

void Animator::Deliver(const AnimationEvent& e) {
    for (auto* r : gameObject()->GetComponents<AnimationEventReceiver>()) r->OnAnimationEvent(e);
}

}  // namespace engine
