#pragma once
// An ordered list of callbacks that widgets raise (a click, a new value). Callbacks are not
// comparable, so AddListener hands back an id to remove that one later. Raising works on a copy of
// the list: a listener may add or remove listeners (itself included) while it runs.
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Listeners {
public:
    using Callback = std::function<void(Args...)>;
    using Id = int;

    // Empty callbacks are ignored (id 0).
    Id AddListener(Callback cb) {
        if (!cb) return 0;
        entries_.push_back({++lastId_, std::move(cb)});
        return lastId_;
    }
    void RemoveListener(Id id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { entries_.clear(); }
    int listenerCount() const { return static_cast<int>(entries_.size()); }

    // Calls the listeners present when raising starts, in the order they were added; one removed by
    // an earlier listener during this raise is skipped.
    void Invoke(Args... args) {
        auto snapshot = entries_;
        for (auto& e : snapshot) {
            if (!Contains(e.id)) continue;
            e.cb(args...);
        }
    }

private:
    struct Entry {
        Id id;
        Callback cb;
    };
    bool Contains(Id id) const {
        for (auto& e : entries_)
            if (e.id == id) return true;
        return false;
    }
    std::vector<Entry> entries_;
    Id lastId_ = 0;
};

}  // namespace engine
