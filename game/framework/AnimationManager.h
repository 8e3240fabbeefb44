#pragma once
// Turns the start and the end of each clip of the animator beside it into events carrying the
// clip's name, and plays an animator state by name. Every clip's events reach every listener; one
// that cares about a single clip compares the name itself.
#include <string>

#include "engine/Animator.h"
#include "engine/ui/Listeners.h"
#include "game/GameCommon.h"

namespace tallowen {

using NuvelAnimationEvent = engine::Listeners<const std::string&>;

class AnimationManager : public Component, public engine::AnimationEventReceiver {
public:
    NuvelAnimationEvent OnAnimationStart;
    NuvelAnimationEvent OnAnimationComplete;
    engine::Ref<engine::Animator> animator;

    // Takes the animator on this object and adds a start event (time 0) and an end event (the clip's
    // length) to each of its clips.
    void Awake() override;

    // Plays the animator state of that name from its start.
    void PlayAnimation(const std::string& name);

    void AnimationStartHandler(const std::string& name);
    void AnimationCompleteHandler(const std::string& name);

    // Clip events reach the handlers above by their function names.
    void OnAnimationEvent(const engine::AnimationEvent& event) override;
};

}  // namespace tallowen
