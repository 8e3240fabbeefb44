#include "engine/EngineContext.h"

namespace engine {

std::recursive_mutex& EngineContext::Mutex() {
    static std::recursive_mutex m;
    return m;
}

std::vector<std::unique_ptr<EngineContext::Slot>>& EngineContext::Slots() {
    static std::vector<std::unique_ptr<Slot>> slots;
    return slots;
}

void EngineContext::Reset() {
    std::vector<std::unique_ptr<Slot>> dying;
    {
        std::lock_guard lock(Mutex());
        dying.swap(Slots());
        generation_.fetch_add(1);
    }
    while (!dying.empty()) dying.pop_back();  // newest first: a state may lean on older ones
}

}  // namespace engine
