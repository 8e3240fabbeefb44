#include "engine/Task.h"

#include <unordered_set>

namespace engine::detail {

namespace {
struct Frames {
    std::mutex mutex;
    std::unordered_set<void*> live;
};
Frames& AllFrames() {
    // Outlives every static that may still finish a frame at exit.
    static Frames* frames = new Frames;
    return *frames;
}
}  // namespace

void FrameRegistry::Add(std::coroutine_handle<> frame) {
    auto& f = AllFrames();
    std::lock_guard lock(f.mutex);
    f.live.insert(frame.address());
}

void FrameRegistry::Remove(std::coroutine_handle<> frame) {
    auto& f = AllFrames();
    std::lock_guard lock(f.mutex);
    f.live.erase(frame.address());
}

void FrameRegistry::DestroyAll() {
    auto& f = AllFrames();
    // Destroying a frame can end others' waits and even start new chains: go round until none is
    // left, within reason.
    for (int round = 0; round < 8; ++round) {
        std::unordered_set<void*> waiting;
        {
            std::lock_guard lock(f.mutex);
            waiting.swap(f.live);
        }
        if (waiting.empty()) return;
        for (void* address : waiting) std::coroutine_handle<>::from_address(address).destroy();
    }
}

}  // namespace engine::detail
