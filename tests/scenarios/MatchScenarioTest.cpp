// Whole matches on the game scene, played headless through taps at screen positions.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/Screen.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "game/duel/Game.h"
#include "game/framework/Utils.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/GameScenes.h"
#include "platform/Analytics.h"

using namespace tallowen;

namespace {
struct MatchScenario : ::testing::Test {
    engine::HeadlessRunner runner;
    Game* game = nullptr;

    void Load(int width = 540, int height = 960) {
        Screen::SetSize(width, height);
        RegisterGameScenes();
        ASSERT_TRUE(SceneManager::LoadScene("Game"));
        runner.Frame();
        game = Game::Instance();
        ASSERT_NE(game, nullptr);
        platform::Analytics::ClearEvents();
    }
    float DividerY() const { return game->Divider->position().y; }
    float ABorderY() const { return game->PlayerABorder->position().y; }
    float BBorderY() const { return game->PlayerBBorder->position().y; }
    void WaitForPlay() {
        for (int i = 0; i < 600 && !game->GameIsRunning; ++i) runner.Frame();
        ASSERT_TRUE(game->GameIsRunning);
    }
    Vector2 Top() const { return {static_cast<float>(Screen::width()) / 2, Screen::height() * 0.8f}; }
    Vector2 Bottom() const { return {static_cast<float>(Screen::width()) / 2, Screen::height() * 0.2f}; }
    // Taps at p until the match ends; the number of taps it took.
    int TapUntilEnd(Vector2 p, int limit = 500) {
        int taps = 0;
        while (game->GameIsRunning && taps < limit) {
            runner.Tap(p);
            ++taps;
            runner.Frame();  // the win check sees the last pull by the next frame at the latest
        }
        return taps;
    }
};
}  // namespace

TEST_F(MatchScenario, SceneStartsOnTheBoardWithTheThemeColours) {
    Load();
    EXPECT_EQ(game->playerA->gameObject()->path(), "Canvas/Game/Divider/Players/PlayerA");
    // The menu opens on the bare background: the lines and the Divider wait for a match.
    EXPECT_TRUE(game->menu->gameObject()->activeSelf());
    EXPECT_FALSE(game->Divider->gameObject()->activeSelf());
    EXPECT_FALSE(game->PlayerABorder->gameObject()->activeSelf());
    EXPECT_EQ(game->playerB->playerSide, PlayerSide::You);
    EXPECT_EQ(game->bg->color, Utils::GetColorFromHex("83cc28"));
    EXPECT_EQ(game->playerA->body->color, Utils::GetColorFromHex("01acf8"));
    EXPECT_EQ(game->playerB->body->color, Utils::GetColorFromHex("f8331f"));
    EXPECT_FALSE(game->counter->gameObject()->activeSelf());
    EXPECT_FALSE(game->botText->gameObject()->activeSelf());
    EXPECT_NEAR(ABorderY() - DividerY(), GameScene::kBorderDistance * 0.5f, 1e-3);
    EXPECT_NEAR(DividerY() - BBorderY(), GameScene::kBorderDistance * 0.5f, 1e-3);
}

TEST_F(MatchScenario, TwoPlayerMatchThroughTaps) {
    Load();
    LogCapture log;
    game->HideMenuAndRestart2PlayerGame();
    EXPECT_FALSE(game->botText->gameObject()->activeSelf());
    EXPECT_TRUE(game->counter->gameObject()->activeSelf());
    EXPECT_EQ(game->counter->counterText->text, "3");
    runner.Tap(Top());  // during the count-down nobody pulls
    EXPECT_EQ(log.Count("Player: Player Pulled Opponent"), 0);
    WaitForPlay();
    EXPECT_TRUE(log.Has("FirebaseManager: SendEvent_Internal level_start {game_type=2player}"));
    EXPECT_FALSE(game->counter->gameObject()->activeSelf());

    float start = DividerY();
    log.Reset();
    runner.Tap(Top());
    EXPECT_FLOAT_EQ(DividerY(), start + 5);
    EXPECT_EQ(log.Count("Opponent pulled"), 1);
    EXPECT_EQ(log.Count("Player: GetMouseButtonDown Opponent"), 1);  // each half logs every press
    EXPECT_EQ(log.Count("Player: GetMouseButtonDown You"), 1);
    runner.Tap(Bottom());
    EXPECT_FLOAT_EQ(DividerY(), start);
    EXPECT_EQ(log.Count("You pulled"), 1);
    runner.Tap({100, 480});  // exactly on the line: neither half
    EXPECT_FLOAT_EQ(DividerY(), start);
    EXPECT_EQ(log.Count("Player: GetMouseButtonDown Opponent"), 3);
    EXPECT_EQ(log.Count("Player: Player Pulled Opponent") + log.Count("Player: Player Pulled You"), 2);
    runner.Tap({100, 481});
    runner.Tap({100, 479});
    EXPECT_FLOAT_EQ(DividerY(), start);

    // From the centre, A needs kBorderDistance / kPullStepCanvasUnits pulls to touch its line.
    int taps = TapUntilEnd(Top());
    EXPECT_EQ(taps, 40);
    EXPECT_FLOAT_EQ(DividerY(), ABorderY());
    EXPECT_FALSE(game->playerA->canPlay);
    EXPECT_FALSE(game->playerB->canPlay);
    runner.Tap(Bottom());  // the match is over: nothing moves
    EXPECT_FLOAT_EQ(DividerY(), ABorderY());
}

TEST_F(MatchScenario, BotMatchAgainstATappingHuman) {
    Load();
    LogCapture log;
    game->HideMenuAndRestartBotGame();
    EXPECT_TRUE(game->botText->gameObject()->activeSelf());
    WaitForPlay();
    EXPECT_TRUE(log.Has("FirebaseManager: SendEvent_Internal level_start {game_type=bot}"));
    auto events = platform::Analytics::Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "level_start");
    EXPECT_TRUE(game->playerA->isBot);

    // Taps in the top half are the bot's side: they move nothing.
    float y = DividerY();
    runner.Tap(Top());
    EXPECT_GE(DividerY(), y);
    EXPECT_EQ(log.Count("Opponent pulled"), 0);

    int taps = TapUntilEnd(Bottom());
    EXPECT_FALSE(game->GameIsRunning);
    EXPECT_LE(DividerY(), BBorderY());
    int botPulls = log.Count("Opponent pulled");
    EXPECT_GT(botPulls, 0);  // the bot pulled meanwhile, every half second or so
    EXPECT_EQ(taps, 40 + botPulls);
}

TEST_F(MatchScenario, BotWinsWhenNobodyTaps) {
    Load();
    game->HideMenuAndRestartBotGame();
    WaitForPlay();
    runner.Wait(30);
    EXPECT_FALSE(game->GameIsRunning);
    EXPECT_FLOAT_EQ(DividerY(), ABorderY());
}

TEST_F(MatchScenario, RetryAfterAMatchStartsFromTheCentreWithTheSameHalves) {
    Load();
    game->HideMenuAndRestart2PlayerGame();
    WaitForPlay();
    TapUntilEnd(Bottom());
    game->RestartGame();
    EXPECT_FLOAT_EQ(DividerY(), 480);
    WaitForPlay();
    EXPECT_EQ(TapUntilEnd(Bottom()), 40);
}

// The same number of pulls wins on any window: the step follows the canvas scale.
class MatchOnWindow : public MatchScenario, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(MatchOnWindow, PullsToWinDoNotDependOnTheWindowSize) {
    auto [w, h] = GetParam();
    Load(w, h);
    game->HideMenuAndRestart2PlayerGame();
    WaitForPlay();
    int taps = TapUntilEnd(Bottom());
    // Steps that are not whole pixels may leave a float's breadth short of the line.
    EXPECT_GE(taps, 40);
    EXPECT_LE(taps, 41);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MatchOnWindow,
                         ::testing::Values(std::pair{540, 960}, std::pair{1080, 1920}, std::pair{270, 480},
                                           std::pair{720, 1280}, std::pair{1000, 900}),
                         [](const auto& info) {
                             return fmt::format("{}x{}", info.param.first, info.param.second);
                         });

TEST_F(MatchScenario, ResizingMidMatchKeepsTheRemainingPulls) {
    Load();
    game->HideMenuAndRestart2PlayerGame();
    WaitForPlay();
    for (int i = 0; i < 20; ++i) runner.Tap(Top());
    Screen::SetSize(1080, 1920);
    runner.Frame();
    EXPECT_FLOAT_EQ(game->SingleMove, 10);
    EXPECT_EQ(TapUntilEnd(Top()), 20);
}
