#include "game/framework/EventsManager.h"

#include "engine/EngineContext.h"
#include "game/GameCommon.h"

namespace tallowen {

namespace {
// The bus lives in the engine context, so an engine reset leaves no subscriber behind.
struct EventTable {
    std::map<TriggerEventType, GameEvent> events;
};
}  // namespace

std::map<TriggerEventType, GameEvent>& EventsManager::_allEvents() {
    return EngineContext::State<EventTable>().events;
}

void EventsManager::SubscribeEventListener(TriggerEventType type, EventCallback action) {
    auto& table = _allEvents();
    auto it = table.find(type);
    if (it == table.end()) it = table.emplace(type, GameEvent(type)).first;
    auto& queue = it->second.ActionQueue;
    queue.push_back(std::move(action));
    Debug::Log(Format("EventsManager: SubscribeEventListener type {0} Subscribers count {1}", ToString(type),
                      queue.size()));
}

void EventsManager::UnsubscribeEventListener(TriggerEventType type, const EventCallback& action) {
    auto& table = _allEvents();
    auto it = table.find(type);
    if (it == table.end()) return;
    auto& queue = it->second.ActionQueue;
    Debug::Log(Format("EventsManager: UnsubscribeEventListener type {0} Subscribers count {1}",
                      ToString(type), queue.size()));
    for (auto i = queue.begin(); i != queue.end(); ++i) {
        if (*i == action) {
            queue.erase(i);
            return;
        }
    }
}

void EventsManager::TriggerEvent(TriggerEventType type) {
    auto& table = _allEvents();
    auto it = table.find(type);
    if (it == table.end()) return;
    // The entry itself is never removed, so this reference stays good while listeners run; the list in
    // it may grow (and move its storage) or shrink, so it is indexed afresh at every step.
    auto& queue = it->second.ActionQueue;
    const size_t count = queue.size();
    Debug::Log(Format("EventsManager: TriggerEvent type {0} Subscribers count {1}", ToString(type), count));
    for (size_t i = 0; i < count; ++i) {
        if (i >= queue.size()) break;  // listeners were removed during this trigger
        // A copy: the listener may subscribe someone and so move the list's storage while it runs.
        EventCallback action = queue[i];
        if (action) action();
    }
}

}  // namespace tallowen
