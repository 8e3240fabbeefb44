#include "game/duel/Counter.h"

#include <string>

#include "engine/Animator.h"
#include "game/framework/AudioManager.h"

namespace tallowen {

namespace {
void Beep() {
    if (AudioManager::instance) AudioManager::instance->PlayBeep();
}

engine::Animator* AnimatorOf(engine::Text* label) {
    return label ? label->GetComponent<engine::Animator>() : nullptr;
}
}  // namespace

void Counter::Start() {
    // Hidden before the first match. A count-down started before this component's first frame
    // (a match begun right as the scene loads) must stay up, or it would never tick and end.
    if (!internalCountStarted) gameObject()->SetActive(false);
}

void Counter::StartAtZero(std::function<void()> action) {
    endAction = std::move(action);
    internalCounter = targetCount;
    if (counterText) counterText->text = std::to_string(targetCount);
    gameObject()->SetActive(true);
    internalCountStarted = true;
    Beep();
    if (auto* anim = AnimatorOf(counterText)) anim->Play("CounterAnim");
}

void Counter::Update() {
    if (!internalCountStarted) return;
    internalTime += Time::deltaTime();
    if (internalTime < counterTickInSeconds) return;

    int old = internalCounter;
    internalTime = 0;
    --internalCounter;
    if (old == 0) {
        internalCountStarted = false;
        gameObject()->SetActive(false);
        // The action may start the next count-down at once; keep ours alive through the call.
        auto action = endAction;
        if (action) action();
        if (auto* anim = AnimatorOf(counterText)) anim->StopPlayback();
        return;
    }
    Beep();
    if (counterText)
        counterText->text =
            internalCounter == 0 && showGoAtZero ? std::string("GO") : std::to_string(internalCounter);
}

}  // namespace tallowen
