#pragma once
// Asks the store for its in-game review card after some finished matches. The store's own quota
// decides whether the card shows; the game only logs failures.
#include <optional>

#include "game/GameCommon.h"
#include "game/framework/SceneSingleton.h"
#include "platform/Store.h"

namespace tallowen {

class HandleAppReview : public Component, public SceneSingleton<HandleAppReview> {
public:
    // Starts one review attempt and returns at once.
    void PromptAppReview();

    void Awake() override;
    void OnDestroy() override;

private:
    Routine RequestAppReview();

    std::optional<platform::ReviewManager> _reviewManager;
    std::optional<platform::PlayReviewInfo> _playReviewInfo;
};

}  // namespace tallowen
