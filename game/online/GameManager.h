#pragma once
// The networked match manager. Only what a match on one phone calls lives here so far: the instance,
// the all-players-ready event, the can-play event arguments and the can-play call, which does
// nothing while no networked game runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "game/GameCommon.h"
#include "game/online/NetworkPlayerData.h"

namespace tallowen {

struct EventArgs {
    virtual ~EventArgs() = default;
};

// A multicast event: handlers run in the order they were added, each with the raiser as sender.
// Adding and removing may happen on any thread; raising works on a snapshot of the handlers.
template <class Args>
class MatchEvent {
public:
    using Handler = std::function<void(Object* sender, const Args& args)>;

    int Add(Handler h) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>(*handlers_);
        next->push_back({++lastId_, std::move(h)});
        handlers_ = std::move(next);
        return lastId_;
    }
    void Remove(int id) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>(*handlers_);
        std::erase_if(*next, [id](auto& e) { return e.first == id; });
        handlers_ = std::move(next);
    }
    void Raise(Object* sender, const Args& args) const {
        std::shared_ptr<const List> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = handlers_;
        }
        for (auto& [id, h] : *snapshot)
            if (h) h(sender, args);
    }
    size_t count() const {
        std::lock_guard lock(mutex_);
        return handlers_->size();
    }

private:
    using List = std::vector<std::pair<int, Handler>>;
    mutable std::mutex mutex_;
    std::shared_ptr<const List> handlers_ = std::make_shared<List>();
    int lastId_ = 0;
};

class GameManager : public Component {
public:
    struct OnPlayerCanPlayChangedEventArgs : EventArgs {
        bool canPlay = false;
    };

    static GameManager* instance;
    static GameManager* Instance() { return instance; }

    // This manager's own flag: while true the networked winner check runs.
    bool GameIsRunning = false;

    MatchEvent<EventArgs> OnAllPlayerReadyToPlay;
    MatchEvent<OnPlayerCanPlayChangedEventArgs> OnPlayerCanPlayGame;

    // Runs on every phone when the host sends it; with no networked game running it does nothing.
    void SetPlayerCanPlayStatusClientRPC(bool canPlay);
    // The record at a list position; the all-empty record past the end (no list yet: always).
    NetworkPlayerData GetPlayerDataFromPlayerIndex(int index) const;
    // Whether this phone hosts the networked game; false while none runs.
    bool IsHost() const { return false; }
    bool IsNetworkRunning() const { return false; }

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tallowen
