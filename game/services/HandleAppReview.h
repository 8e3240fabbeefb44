#pragma once
// Asks the store for its in-game review card after some finished matches. Only the entry point is
// here so far: the store review client comes with the store stand-in. No scene builds one yet, so
// Instance() stays nullptr and the end of a match skips the prompt.
#include "game/GameCommon.h"

namespace tallowen {

class HandleAppReview : public Component {
public:
    static HandleAppReview* instance;
    static HandleAppReview* Instance() { return instance; }

    // Starts one review attempt and returns at once.
    void PromptAppReview();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tallowen
