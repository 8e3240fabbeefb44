/*
 * Runs the store's review flow as a coroutine in two steps, first requesting the review
 * information and then launching the card with it, and stops after the first step if that fails.
 */
#include "game/services/HandleAppReview.h"

namespace tallowen {

void HandleAppReview::Awake() {
    BecomeInstance();
}

void HandleAppReview::OnDestroy() {
    LeaveInstance();
}

void HandleAppReview::PromptAppReview() {
    // Must come before the coroutine starts, which uses the manager unchecked. It is kept for
    // later prompts.
    if (!_reviewManager) _reviewManager.emplace();
    Debug::Log("Requesting App Review Prompt");
    StartCoroutine(RequestAppReview());
}

Routine HandleAppReview::RequestAppReview() {
    auto request = _reviewManager->RequestReviewFlow();
    co_await WaitUntil([&request] { return request.IsDone(); });
    if (request.Error() != platform::ReviewErrorCode::NoError) {
        Debug::LogError(std::string("App Review : ") + platform::ReviewErrorCodeName(request.Error()));
        co_return;
    }
    _playReviewInfo = request.GetResult();
    auto launch = _reviewManager->LaunchReviewFlow(_playReviewInfo.value_or(platform::PlayReviewInfo{}));
    co_await WaitUntil([&launch] { return launch.IsDone(); });
    // Dropped after either outcome, so each attempt launches with information it requested itself.
    _playReviewInfo.reset();
    if (launch.Error() != platform::ReviewErrorCode::NoError)
        Debug::LogError(std::string("App Review : ") + platform::ReviewErrorCodeName(launch.Error()));
}

}  // namespace tallowen
