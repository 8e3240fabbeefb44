#include "game/online/GameManager.h"

namespace tallowen {

GameManager* GameManager::instance = nullptr;

void GameManager::Awake() {
    instance = this;
}

void GameManager::OnDestroy() {
    // A destroyed scene must not leave callers a dangling manager.
    if (instance == this) instance = nullptr;
}

void GameManager::SetPlayerCanPlayStatusClientRPC(bool canPlay) {
    // A client call takes effect only when the host of a running networked game sends it.
    if (!IsNetworkRunning() || !IsHost()) return;
    GameIsRunning = canPlay;
    OnPlayerCanPlayChangedEventArgs args;
    args.canPlay = canPlay;
    OnPlayerCanPlayGame.Raise(this, args);
}

NetworkPlayerData GameManager::GetPlayerDataFromPlayerIndex(int /*index*/) const {
    return {};
}

}  // namespace tallowen
