#pragma once
// The process-wide event bus. An event carries no data; listeners are parameterless callbacks, called
// synchronously in the order they subscribed. Main thread only. Entries are made by the first
// subscription to a kind and kept for the whole run, across scenes: a scene component unsubscribes
// when it is destroyed.
#include <map>

#include "game/framework/EventCallback.h"
#include "game/framework/GameEvent.h"
#include "game/framework/TriggerEventType.h"

namespace tallowen {

class EventsManager {
public:
    EventsManager() = delete;

    // Appends the callback, with no test for duplicates or emptiness.
    static void SubscribeEventListener(TriggerEventType type, EventCallback action);
    // Removes the earliest subscribed callback equal to `action`; nothing when there is none.
    static void UnsubscribeEventListener(TriggerEventType type, const EventCallback& action);
    // Calls the listeners that were subscribed when the trigger began, by position. A listener added
    // meanwhile waits for the next trigger; one removed meanwhile is not called, and the positions
    // after it move up, so the walk stops at the end of the list as it is then. Nothing is caught:
    // an exception from a listener ends the trigger and reaches the raiser.
    static void TriggerEvent(TriggerEventType type);

private:
    // Node-based, so an entry made by a listener during a trigger moves no other entry.
    static std::map<TriggerEventType, GameEvent>& _allEvents();
};

}  // namespace tallowen
