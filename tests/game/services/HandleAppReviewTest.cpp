// The review attempt over the store: its log lines, the card and the store's quota.
#include <gtest/gtest.h>

#include "engine/backends/headless/HeadlessRunner.h"
#include "game/services/HandleAppReview.h"
#include "platform/Store.h"
#include "platform/SystemDialog.h"

using namespace tallowen;
using platform::ReviewErrorCode;
using platform::ReviewManager;

namespace {
// Runs the review component against ReviewManager, whose forced errors, card count and last rating
// are static and so outlive a test; they are reset before the component is created and again after
// each test. A test calls PromptAppReview, steps frames so the request and the launch can finish,
// then reads the log, the card dialog and the manager's counters.
struct Review : ::testing::Test {
    engine::HeadlessRunner runner;
    HandleAppReview* review = nullptr;
    void SetUp() override {
        ReviewManager::ResetForTests();
        review = GameObject::Create("StorePrompts")->AddComponent<HandleAppReview>();
    }
    void TearDown() override { ReviewManager::ResetForTests(); }
};
}  // namespace

TEST_F(Review, FailuresWriteOneErrorLineNamingTheirCode) {
    struct Row {
        ReviewErrorCode request, launch;
        const char* line;
    };
    // The middle row forces both errors and still expects only the request's code, because a
    // failed request ends the attempt before the launch.
    const Row rows[] = {
        {ReviewErrorCode::PlayStoreNotFound, ReviewErrorCode::NoError, "App Review : PlayStoreNotFound"},
        {ReviewErrorCode::ErrorRequestingFlow, ReviewErrorCode::ErrorLaunchingFlow,
         "App Review : ErrorRequestingFlow"},
        {ReviewErrorCode::NoError, ReviewErrorCode::ErrorLaunchingFlow, "App Review : ErrorLaunchingFlow"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        ReviewManager::ForceErrors(row.request, row.launch);
        LogCapture log;
        review->PromptAppReview();
        runner.Frames(3);
        // The whole list is compared, so a second error line after a failed request would also
        // fail the row.
        EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Requesting App Review Prompt", row.line}));
        EXPECT_EQ(log.Entries().back().level, LogLevel::Error);
        EXPECT_EQ(ReviewManager::cardsShown(), 0);
    }
}

TEST_F(Review, TheCardShowsOnceInTheStoresPeriodAndSuccessWritesNothingMore) {
    LogCapture log;
    review->PromptAppReview();
    runner.Frames(2);
    ASSERT_TRUE(platform::SystemDialog::IsOpen("ReviewCard"));
    EXPECT_TRUE(platform::SystemDialog::Press("ReviewCard", "Star4"));
    EXPECT_TRUE(platform::SystemDialog::Press("ReviewCard", "Submit"));
    runner.Frames(2);
    EXPECT_FALSE(platform::SystemDialog::IsOpen("ReviewCard"));
    // The rating is the number of the star pressed, so Star4 gives 4.
    EXPECT_EQ(ReviewManager::lastRating(), 4);

    review->PromptAppReview();  // within the period: the store says nothing and shows nothing
    runner.Frames(2);
    EXPECT_FALSE(platform::SystemDialog::IsOpen("ReviewCard"));
    // The count covers both prompts: 1 from the first and nothing added by the second.
    EXPECT_EQ(ReviewManager::cardsShown(), 1);
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{"Requesting App Review Prompt", "Requesting App Review Prompt"}));
}
