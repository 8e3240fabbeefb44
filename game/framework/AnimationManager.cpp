/*
 * Awake plants two events in each clip, and the animator's calls to OnAnimationEvent turn them
 * into listener calls. The function names planted there must match the ones compared here, since
 * other names are ignored.
 */
#include "game/framework/AnimationManager.h"

namespace tallowen {

void AnimationManager::Awake() {
    animator = GetComponent<engine::Animator>();
    if (!animator) return;
    for (auto& clip : animator->clips()) {
        clip->AddEvent({0, "AnimationStartHandler", clip->name});
        // A clip of length 1.5 gets its end event at 1.5, carrying the clip's name, not the
        // state's.
        clip->AddEvent({clip->length, "AnimationCompleteHandler", clip->name});
    }
}

void AnimationManager::PlayAnimation(const std::string& name) {
    if (animator) animator->Play(name);
}

void AnimationManager::AnimationStartHandler(const std::string& name) {
    Debug::Log(name + " animation start.");
    OnAnimationStart.Invoke(name);
}

void AnimationManager::AnimationCompleteHandler(const std::string& name) {
    Debug::Log(name + " animation complete.");
    OnAnimationComplete.Invoke(name);
}

void AnimationManager::OnAnimationEvent(const engine::AnimationEvent& event) {
    if (event.functionName == "AnimationStartHandler")
        AnimationStartHandler(event.stringParameter);
    else if (event.functionName == "AnimationCompleteHandler")
        AnimationCompleteHandler(event.stringParameter);
}

}  // namespace tallowen
