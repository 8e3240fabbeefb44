#pragma once
// The count-down that opens every match: shows targetCount, then one less each tick, "GO" instead of
// 0, beeping at every shown step; one tick after the last step it hides itself and calls the action.
#include <functional>

#include "engine/ui/Text.h"
#include "game/GameCommon.h"

namespace tallowen {

class Counter : public Component {
public:
    int targetCount = 3;  // the first number shown; at least 0
    bool showGoAtZero = true;
    float counterTickInSeconds = 1.0f;  // game time per step
    float internalTime = 0;             // game time since the last step
    int internalCounter = 0;
    bool internalCountStarted = false;
    engine::Text* counterText = nullptr;  // its object carries an Animator with a "CounterAnim" state
    std::function<void()> endAction;

    // Starts (or starts over) a count-down that ends by calling `action` once.
    void StartAtZero(std::function<void()> action);

    void Start() override;
    void Update() override;
};

}  // namespace tallowen
