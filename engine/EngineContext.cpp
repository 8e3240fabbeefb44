#include "engine/EngineContext.h"

#include "engine/Task.h"

namespace engine {

std::recursive_mutex& EngineContext::Mutex() {
    static std::recursive_mutex m;
    return m;
}

std::vector<std::unique_ptr<EngineContext::Slot>>& EngineContext::Slots() {
    static SlotList list;
    return list.slots;
}

void EngineContext::DestroyAll(std::vector<std::unique_ptr<Slot>>& slots) {
    std::vector<std::unique_ptr<Slot>> dying;
    {
        std::lock_guard lock(Mutex());
        dying.swap(slots);
        generation_.fetch_add(1);
    }
    // Newest first: a state may lean on older ones. One that a destructor reaches for after it
    // went is made again in the fresh context.
    while (!dying.empty()) dying.pop_back();
}

EngineContext::SlotList::~SlotList() {
    // Chains still waiting at exit would hold what they captured for good.
    detail::FrameRegistry::DestroyAll();
    // What the teardown makes again goes too, until nothing is left.
    for (int round = 0; round < 8 && !slots.empty(); ++round) DestroyAll(slots);
}

void EngineContext::Reset() {
    DestroyAll(Slots());
}

}  // namespace engine
