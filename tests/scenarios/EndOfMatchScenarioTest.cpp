// The end of a match on the game scene: counting, results, prompts by play count, retry and menu.
#include <gtest/gtest.h>

#include "game/services/HandleAppReview.h"
#include "tests/scenarios/GameSceneFixture.h"

using namespace tallowen;
using tallowen::test::GameSceneFixture;

namespace {
// Drives the built scene through clicks and taps, then checks each match by what it leaves behind:
// the stored play count, the analytics events, the popups under the canvas and the log lines. The
// tests share the fixture's runner and game pointer, and game is valid only after a launch. Tests
// that need a given history store the count first, launch, then adjust the Game's settings before
// a match is played. A LogCapture is opened just before the stretch whose lines are to be counted.
struct EndOfMatch : GameSceneFixture {
    // The count must be stored before the launch so that the game runs with it from its first
    // frame. The review component is added by hand because the fixture loads the scene without the
    // boot.
    void LaunchWithPlayCount(int previous) {
        engine::Preferences::SetInt("PlayCount", previous);
        LaunchWelcomed();
        GameObject::Create("HandleAppReview")->AddComponent<HandleAppReview>();
    }
};
}  // namespace

// With notifications off: the review follows the count before the match, the notification question
// the count after it. A divisor of 0 takes the count itself as the remainder.
TEST_F(EndOfMatch, PromptsFollowThePlayCount) {
    // previous is the count stored before the match. With 5, 5, 2 the review sees 5 % 5 = 0 and
    // the question sees 6 % 2 = 0, so both appear; with 10, 5, 2 the question sees 11 % 2 = 1 and
    // stays away.
    struct Row {
        int previous;
        int reviewEvery, notifyEvery;
        bool review, notification;
    };
    const Row rows[] = {
        {0, 5, 2, true, false},  {1, 5, 2, false, true}, {3, 5, 2, false, true},  {5, 5, 2, true, true},
        {10, 5, 2, true, false}, {0, 0, 0, true, false}, {4, 0, 0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "previous " << row.previous << ", every " << row.reviewEvery << "/"
                                        << row.notifyEvery);
        LaunchWithPlayCount(row.previous);
        // Each row launches again, so the divisors are set on the Game that this launch returned,
        // before its match ends.
        game->playCountForAppReviewPrompt = row.reviewEvery;
        game->playCountForNotificationConfirm = row.notifyEvery;
        // SetUp runs once for the whole table. Without this, events of earlier rows would add up
        // and the counts of 1 below would fail from the second row on.
        platform::Analytics::ClearEvents();
        LogCapture log;
        PlayTwoPlayerMatch();
        EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_PLAYCOUNT), row.previous + 1);
        EXPECT_EQ(CountNamed("ResultPopup"), 1);
        EXPECT_EQ(Events("level_end"), 1);
        EXPECT_TRUE(log.Contains("SaveManager: Printing all the values"));
        EXPECT_EQ(log.Count("Requesting App Review Prompt"), row.review ? 1 : 0);
        EXPECT_EQ(Events("app_review_prompt"), row.review ? 1 : 0);
        EXPECT_EQ(CountNamed("NotificationPopup"), row.notification ? 1 : 0);
        EXPECT_EQ(log.Count("FirebaseManager: SendEvent_Internal notification_prompt {source=end_game}"),
                  row.notification ? 1 : 0);
        EXPECT_EQ(log.Count("Game: ShowInterstitialAdIfAvailable is bypassed as its false in remote config"),
                  1);
    }
}

TEST_F(EndOfMatch, TheNotificationAnswerIsStoredAndAYesStopsTheQuestion) {
    LaunchWithPlayCount(1);
    PlayTwoPlayerMatch();
    // Opened after the first match, whose own notification_prompt line would otherwise break the
    // zero count at the end.
    LogCapture log;
    Click("Canvas/NotificationPopup/YesButton");
    Click("PermissionDialog/Card/Allow");  // the system's own request
    runner.Frame();
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_NOTIFICATIONS_ON), 1);
    EXPECT_TRUE(log.Has("FirebaseManager: EnableNotifications"));
    EXPECT_EQ(Events("notification_enabled"), 1);

    Click("Canvas/ResultPopup/Retry");
    runner.Wait(0.5);
    WaitForPlay();
    TapUntilEnd(Bottom());
    Click("Canvas/ResultPopup/Retry");
    WaitForPlay();
    TapUntilEnd(Bottom());  // the 4th match: a matching count, but notifications are on
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_PLAYCOUNT), 4);
    EXPECT_EQ(log.CountContaining("notification_prompt"), 0);
}

TEST_F(EndOfMatch, NoAdsNoReviewNoNotificationRequestLeavesOnlyTheResults) {
    LaunchWithPlayCount(5);  // the 6th match would bring both prompts
    // Only the extras are switched off: the match is still counted, reported and shown. Even the
    // line about the bypassed interstitial, which the play count test expects once per match, must
    // be missing.
    game->NoAdsNoReviewNoNotificationRequest = true;
    LogCapture log;
    PlayTwoPlayerMatch();
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_PLAYCOUNT), 6);
    EXPECT_EQ(CountNamed("ResultPopup"), 1);
    EXPECT_EQ(Events("level_end"), 1);
    EXPECT_FALSE(log.Contains("Requesting App Review Prompt"));
    EXPECT_EQ(CountNamed("NotificationPopup"), 0);
    EXPECT_FALSE(log.Contains("ShowInterstitialAdIfAvailable"));
}

TEST_F(EndOfMatch, RetryAfterABotMatchAsksTheDifficultyOverTheResults) {
    LaunchWelcomed();
    Click("Canvas/Menu/Play");
    Click("Canvas/Menu/VsBot");
    Click("Canvas/DifficultyPopup/Play");
    WaitForPlay();
    TapUntilEnd(Bottom());
    runner.Wait(0.3);
    Click("Canvas/ResultPopup/Retry");
    EXPECT_EQ(CountNamed("DifficultyPopup"), 1);
    EXPECT_EQ(CountNamed("ResultPopup"), 1);  // still open under it
    EXPECT_GT(GameObject::Find("Canvas/DifficultyPopup")->transform()->GetSiblingIndex(),
              GameObject::Find("Canvas/ResultPopup")->transform()->GetSiblingIndex());
    Click("Canvas/DifficultyPopup/Play");
    runner.Wait(0.5);
    // Neither count can be negative, so a sum of 0 means both popups have closed.
    EXPECT_EQ(CountNamed("ResultPopup") + CountNamed("DifficultyPopup"), 0);
    EXPECT_TRUE(game->counter->gameObject()->activeSelf());
    EXPECT_TRUE(game->botGame);
    WaitForPlay();
    EXPECT_TRUE(game->playerA->isBot);
}

TEST_F(EndOfMatch, RetryAfterATwoPlayerMatchRestartsTheCountDownAndMenuGoesBack) {
    LaunchWelcomed();
    PlayTwoPlayerMatch();
    Click("Canvas/ResultPopup/Retry");
    runner.Wait(0.5);
    EXPECT_EQ(CountNamed("ResultPopup"), 0);
    EXPECT_TRUE(game->counter->gameObject()->activeSelf());
    // B's win had pulled the Divider down to its line; the retry must bring it back to the centre
    // before play starts.
    EXPECT_FLOAT_EQ(game->Divider->localPosition().y, 0);
    WaitForPlay();
    TapUntilEnd(Top());
    runner.Wait(0.3);
    Click("Canvas/ResultPopup/Menu");
    runner.Wait(0.5);
    EXPECT_EQ(CountNamed("ResultPopup"), 0);
    EXPECT_TRUE(game->menu->gameObject()->activeSelf());
    EXPECT_TRUE(Shown("Canvas/Menu/Play"));
    EXPECT_EQ(game->Divider->localPosition(), Vector3(0, 0, 0));
    // The store began empty, so the first match and the retried one make 2.
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_PLAYCOUNT), 2);
}

// The win check and the online relay can both end one match: it is counted and shown once.
TEST_F(EndOfMatch, AMatchEndsOnce) {
    LaunchWelcomed();
    Click("Canvas/Menu/Play");
    Click("Canvas/Menu/TwoPlayers");
    WaitForPlay();
    LogCapture log;
    game->EndGame(Color::White());
    game->EndGame(Color::White());
    float y = game->Divider->position().y;
    // On this screen 40 pulls from the centre win a match, so 50 taps would show clearly if any
    // still counted.
    for (int i = 0; i < 50; ++i) runner.Tap(Bottom());  // over: nobody pulls, no win check runs
    EXPECT_FLOAT_EQ(game->Divider->position().y, y);
    // A different winner this time: the icon checked below must keep the first call's white. This
    // call and the repeated white one are the two ignored ends in the log.
    game->EndGame(Color::Black());
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_PLAYCOUNT), 1);
    EXPECT_EQ(CountNamed("ResultPopup"), 1);
    EXPECT_EQ(Events("level_end"), 1);
    EXPECT_EQ(log.Count("Game: EndGame ignored, no match is running"), 2);
    EXPECT_EQ(GameObject::Find("Canvas/ResultPopup/PlayerIcon")->GetComponent<Image>()->color,
              Color::White());
}
