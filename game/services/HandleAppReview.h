#pragma once
// Asks the store for its in-game review card after some finished matches. Only the entry point is
// here: no store review client exists and no scene builds one, so Instance() stays nullptr and the
// end of a match skips the prompt.
#include "game/GameCommon.h"
#include "game/framework/SceneSingleton.h"

namespace tallowen {

class HandleAppReview : public Component, public SceneSingleton<HandleAppReview> {
public:
    // Starts one review attempt and returns at once.
    void PromptAppReview();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tallowen
