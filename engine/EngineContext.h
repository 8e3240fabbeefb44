#pragma once
// Every piece of the engine's process-wide state (the world, input, time, screen, scenes, the
// main-thread queue, the log sinks, localisation, audio, the event system, the clipboard, the
// preferences store, the renderer's caches) lives in one engine context. Each part keeps its state
// as a plain struct and reaches it through EngineContext::State<T>(), which makes it on first use.
// Reset destroys every part's state, newest first, and starts an empty context: a reset is complete
// by construction, whatever a part adds to its struct later.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class EngineContext {
public:
    // The current context's state of type T, made (value-initialised) on first use.
    template <class T>
    static T& State();

    // Destroys the current context's states, newest first, and starts an empty one. Main thread
    // only, while no other thread is inside the engine. What a destructor touches afterwards is made
    // anew in the fresh context.
    static void Reset();

private:
    struct Slot {
        virtual ~Slot() = default;
    };
    template <class T>
    struct Holder final : Slot {
        T value{};
    };
    struct SlotList {
        std::vector<std::unique_ptr<Slot>> slots;
        ~SlotList();  // the program's exit destroys the last context like a reset
    };
    static std::recursive_mutex& Mutex();
    static std::vector<std::unique_ptr<Slot>>& Slots();
    static void DestroyAll(std::vector<std::unique_ptr<Slot>>& slots);
    template <class T>
    struct Cache {
        static inline std::atomic<uint64_t> madeIn{0};
        static inline std::atomic<T*> value{nullptr};
    };
    template <class T>
    [[gnu::noinline]] static T& Make();
    static inline std::atomic<uint64_t> generation_{1};
};

template <class T>
inline T& EngineContext::State() {
    // One cache per state type: the common case is one comparison, inlined into every caller (the
    // frame reaches for some state a few hundred times); making it is kept out of line.
    if (Cache<T>::madeIn.load(std::memory_order_acquire) == generation_.load(std::memory_order_acquire))
        [[likely]]
        return *Cache<T>::value.load(std::memory_order_relaxed);
    return Make<T>();
}

template <class T>
T& EngineContext::Make() {
    std::lock_guard lock(Mutex());
    uint64_t now = generation_.load();
    if (Cache<T>::madeIn.load() != now) {
        auto holder = std::make_unique<Holder<T>>();
        T* made = &holder->value;
        Slots().push_back(std::move(holder));
        Cache<T>::value.store(made, std::memory_order_relaxed);
        Cache<T>::madeIn.store(now, std::memory_order_release);
    }
    return *Cache<T>::value.load(std::memory_order_relaxed);
}

}  // namespace engine
