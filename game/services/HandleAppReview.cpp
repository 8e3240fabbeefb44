#include "game/services/HandleAppReview.h"

namespace tallowen {

void HandleAppReview::Awake() {
    BecomeInstance();
}

void HandleAppReview::OnDestroy() {
    LeaveInstance();
}

void HandleAppReview::PromptAppReview() {
    Debug::Log("Requesting App Review Prompt");
}

}  // namespace tallowen
