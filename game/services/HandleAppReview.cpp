#include "game/services/HandleAppReview.h"

namespace tallowen {

HandleAppReview* HandleAppReview::instance = nullptr;

void HandleAppReview::Awake() {
    instance = this;
}

void HandleAppReview::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void HandleAppReview::PromptAppReview() {
    Debug::Log("Requesting App Review Prompt");
}

}  // namespace tallowen
