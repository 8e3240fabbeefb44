#pragma once
// One kind's entry in the event bus: its listeners in the order they subscribed, duplicates and empty
// callbacks included.
#include <vector>

#include "game/framework/EventCallback.h"
#include "game/framework/TriggerEventType.h"

namespace tallowen {

class GameEvent {
public:
    explicit GameEvent(TriggerEventType type) : Type(type) {}

    TriggerEventType Type;
    std::vector<EventCallback> ActionQueue;
};

}  // namespace tallowen
