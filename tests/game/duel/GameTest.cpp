/*
 * Checks the match rules of Game on small hand-built boards, and its advert and consent gates on
 * the whole game scene. A Board wires borders, Divider and both halves to a RecordingGame, which
 * notes each colour passed to EndGame before the real ending runs. Turning and scaling the board's
 * parent makes world and local coordinates differ, so the win check and the pull step are shown to
 * work in world space. The timed tests run the count-down in quarter-second frames, since play
 * starts only when it ends. The gate tests launch the scene first and then count callbacks, popups
 * and log lines.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "game/duel/Game.h"
#include "game/framework/PopupManager.h"
#include "game/online/GameManager.h"
#include "game/services/AdsManager.h"
#include "game/services/NuvelServicesManager.h"
#include "platform/HouseAds.h"
#include "tests/scenarios/GameSceneFixture.h"

using namespace tallowen;
using tallowen::test::GameSceneFixture;

namespace {
// Records who the win check named, then ends the match as the real one does.
class RecordingGame : public Game {
public:
    std::vector<Color> winners;
    // Notes the colour first and still runs the real ending, so tests can check both the named
    // winner and the stopped match.
    void EndGame(Color c) override {
        winners.push_back(c);
        Game::EndGame(c);
    }
};

// A board under a parent that may be rotated and scaled: borders at +-400 and the Divider at 0 in
// the parent's space, two halves.
struct Board {
    GameObject* parent;
    RecordingGame* game;
    RectTransform *divider, *aBorder, *bBorder;
    Player *a, *b;

    explicit Board(Vector3 parentEuler = {}, Vector3 parentScale = {1, 1, 1}) {
        GameObject::Create("GameManager")->AddComponent<GameManager>();
        parent = GameObject::CreateUI("Board");
        // The parent sits away from the world origin, so a height in its space is never the same
        // number as the world height.
        parent->transform()->SetLocalPosition({270, 480, 0});
        parent->transform()->SetLocalEulerAngles(parentEuler);
        parent->transform()->SetLocalScale(parentScale);
        auto bar = [&](const char* name, float y) {
            RectTransform* rt = GameObject::CreateUI(name, parent->transform())->rectTransform();
            rt->anchoredPosition = {0, y};
            return rt;
        };
        aBorder = bar("PlayerABorder", 400);
        bBorder = bar("PlayerBBorder", -400);
        divider = bar("Divider", 0);
        auto half = [&](const char* name, PlayerSide side) {
            // The halves are children of the Divider and so move along with it.
            auto* p = GameObject::CreateUI(name, divider->transform())->AddComponent<Player>();
            p->playerSide = side;
            return p;
        };
        // A is the top half and plays as Opponent, B is the bottom half and plays as You. Pulls by
        // Opponent raise the Divider towards A's border, pulls by You lower it towards B's.
        a = half("PlayerA", PlayerSide::Opponent);
        b = half("PlayerB", PlayerSide::You);
        game = GameObject::Create("GameObj")->AddComponent<RecordingGame>();
        game->Divider = divider;
        game->PlayerABorder = aBorder;
        game->PlayerBBorder = bBorder;
        game->playerA = a;
        game->playerB = b;
    }
};
}  // namespace

struct WinCase {
    Vector3 euler, scale;
    const char* border;  // which line the Divider is put against
    float offset;        // world units past the line, outwards (towards the line's own edge)
    int winner;          // 0 A, 1 B, -1 none
};

// "Turned30_Scaled2x0p5_BPast1_WinsB": the parent's turn and scale, the line, where the Divider is, who wins.
std::string CaseName(const WinCase& c) {
    // GoogleTest accepts only letters, digits and underscores in a case name, so the point becomes
    // "p" and a leading minus becomes "Minus": 0.5 gives "0p5" and -45 gives "Minus45".
    auto number = [](float v) {
        std::string s = fmt::format("{}", v);
        for (char& ch : s)
            if (ch == '.') ch = 'p';
        return s[0] == '-' ? fmt::format("Minus{}", s.substr(1)) : s;
    };
    // Only the turn about z and the scale in x and y enter the name. Names within a suite must be
    // unique, so two cases that differ just in another axis would clash.
    std::string name = c.euler.z == 0 ? std::string("Upright") : fmt::format("Turned{}", number(c.euler.z));
    if (!(c.scale == Vector3{1, 1, 1}))
        name += fmt::format("_Scaled{}x{}", number(c.scale.x), number(c.scale.y));
    // The word carries the sign and the number its size: B with -1 gives "_BShort1", B with 3
    // gives "_BPast3".
    name += c.offset == 0 ? fmt::format("_{}OnTheLine", c.border)
                          : fmt::format("_{}{}{}", c.border, c.offset > 0 ? "Past" : "Short",
                                        number(std::abs(c.offset)));
    name += c.winner < 0 ? "_NoWinner" : c.winner == 0 ? "_WinsA" : "_WinsB";
    return name;
}
// GoogleTest finds this through the type of its argument, so it must stay in the namespace of
// WinCase. Failure messages then show the case's name instead of raw bytes.
void PrintTo(const WinCase& c, std::ostream* os) {
    *os << CaseName(c);
}

class WinCheck : public ::testing::TestWithParam<WinCase> {};

TEST_P(WinCheck, ComparesWorldHeights) {
    const WinCase& c = GetParam();
    Board board(c.euler, c.scale);
    engine::HeadlessRunner runner;
    runner.Frame();
    // Two different colours, because EndGame receives only a colour and the test must tell from it
    // which half won.
    board.a->playerProps->BodyColor = Color(1, 0, 0, 1);
    board.b->playerProps->BodyColor = Color(0, 0, 1, 1);
    bool a = std::string(c.border) == "A";
    RectTransform* line = a ? board.aBorder : board.bBorder;
    Vector3 p = board.divider->position();
    // Outwards is up for A's line and down for B's, hence the changed sign. For B with -0.5 the
    // Divider lands half a unit above B's line, still inside the field, and nobody wins. Only the
    // world height is replaced. Under a parent turned by 30 degrees and scaled by 0.5 in y, A's
    // line lies 400 * 0.5 * cos 30 = 173.2 above the parent's centre and not 400.
    p.y = line->position().y + (a ? c.offset : -c.offset);
    board.divider->SetPosition(p);
    // Set by hand, as no count-down runs here to start the match.
    board.game->GameIsRunning = true;
    board.game->CheckWinner();
    if (c.winner < 0) {
        EXPECT_TRUE(board.game->winners.empty());
        EXPECT_TRUE(board.game->GameIsRunning);
    } else {
        ASSERT_EQ(board.game->winners.size(), 1u);
        EXPECT_EQ(board.game->winners[0], c.winner == 0 ? Color(1, 0, 0, 1) : Color(0, 0, 1, 1));
        EXPECT_FALSE(board.game->GameIsRunning);
    }
}

// Being exactly on a line already wins, and so does being past it, while half a unit short does
// not. The turned and unevenly scaled boards repeat this for both lines, where a comparison of
// local heights would go wrong.
INSTANTIATE_TEST_SUITE_P(
    Lines, WinCheck,
    ::testing::Values(
        WinCase{{}, {1, 1, 1}, "A", 0, 0}, WinCase{{}, {1, 1, 1}, "A", 3, 0},
        WinCase{{}, {1, 1, 1}, "A", -0.5f, -1}, WinCase{{}, {1, 1, 1}, "B", 0, 1},
        WinCase{{}, {1, 1, 1}, "B", 3, 1}, WinCase{{}, {1, 1, 1}, "B", -0.5f, -1},
        WinCase{{0, 0, 30}, {2, 0.5f, 1}, "A", 0, 0}, WinCase{{0, 0, 30}, {2, 0.5f, 1}, "A", -1, -1},
        WinCase{{0, 0, 30}, {2, 0.5f, 1}, "B", 0, 1}, WinCase{{0, 0, 30}, {2, 0.5f, 1}, "B", 1, 1},
        WinCase{{0, 0, -45}, {0.5f, 3, 1}, "B", -1, -1}, WinCase{{0, 0, -45}, {0.5f, 3, 1}, "A", 2, 0}),
    [](const auto& info) { return CaseName(info.param); });

TEST(GameMoves, PullsMoveExactlyOneStepInWorldSpaceWhateverTheParent) {
    for (Vector3 euler : {Vector3{}, Vector3{0, 0, 90}, Vector3{0, 0, 33}}) {
        // With a y scale of 0.25, a local step of 5 would move the Divider only 1.25 in the world,
        // and at 90 degrees it would go sideways. The step must be 5 up or down in every pass.
        for (Vector3 scale : {Vector3{1, 1, 1}, Vector3{2, 0.25f, 1}}) {
            Board board(euler, scale);
            Vector3 before = board.divider->position();
            board.game->PlayerPulledEventAction(board.a, PlayerSide::Opponent);
            Vector3 up = board.divider->position();
            EXPECT_NEAR(up.y - before.y, 5, 1e-3);
            EXPECT_NEAR(up.x, before.x, 1e-3);
            board.game->PlayerPulledEventAction(board.a,
                                                PlayerSide::You);  // the side decides, not the sender
            // Two pulls down after one up: 5 - 5 - 5 = -5 from the start.
            board.game->PlayerPulledEventAction(board.a, PlayerSide::You);
            EXPECT_NEAR(board.divider->position().y - before.y, -5, 1e-3);
            board.game->PlayerPulledEventAction(board.a, static_cast<PlayerSide>(9));  // any other value: up
            EXPECT_NEAR(board.divider->position().y - before.y, 0, 1e-3);
            // Each pass builds a whole board with its own GameManager, so the engine is reset
            // before the next one.
            Engine::Reset();
        }
    }
}

TEST(GameMoves, RestartZeroesOnlyTheVerticalOffsetAndPullsWaitForTheCountDown) {
    Board board;
    auto* counter = GameObject::CreateUI("Counter")->AddComponent<Counter>();
    board.game->counter = counter;
    engine::HeadlessRunner runner{0.25};
    runner.Frame();
    board.divider->SetLocalPosition({12, 77, 3});
    board.game->HideMenuAndRestart2PlayerGame();
    // The height goes back to 0, while x = 12 and z = 3 stay as they were.
    EXPECT_EQ(board.divider->localPosition(), Vector3(12, 0, 3));
    EXPECT_FALSE(board.game->botText);
    runner.Frames(15);  // 3.75 s: still counting
    EXPECT_FALSE(board.a->canPlay);
    EXPECT_FALSE(board.game->GameIsRunning);
    // The sixteenth frame completes four ticks of one second (3, 2, 1, GO), and only then may the
    // halves play.
    runner.Frame();
    EXPECT_TRUE(board.a->canPlay);
    EXPECT_TRUE(board.b->canPlay);
    EXPECT_TRUE(board.game->GameIsRunning);
    // One frame before the restart and sixteen after it: 17 * 0.25 = 4.25. Quarters are exact in
    // binary, so no rounding builds up.
    EXPECT_DOUBLE_EQ(board.game->LevelStartTime, 4.25);
    EXPECT_FALSE(board.a->isBot);
}

TEST(GameMoves, BotMatchMakesTheTopHalfTheBotAtTheCountDownEndAndEndGameStopsPlay) {
    Board board;
    auto* counter = GameObject::CreateUI("Counter")->AddComponent<Counter>();
    board.game->counter = counter;
    // Game hands this value to the top half when play starts, so it is set before the restart.
    board.game->currentBotFrequency = 1.0f;
    engine::HeadlessRunner runner{0.25};
    runner.Frame();
    board.game->HideMenuAndRestartBotGame();
    EXPECT_FALSE(board.a->isBot);  // still human until play starts
    runner.Frames(16);
    EXPECT_TRUE(board.a->isBot);
    EXPECT_EQ(board.a->botFrequency, 1.0f);
    board.game->EndGame(Color::White());
    EXPECT_FALSE(board.a->canPlay);
    EXPECT_FALSE(board.b->canPlay);
    EXPECT_FALSE(board.game->GameIsRunning);
    // A second end ends it again, without complaint.
    board.game->EndGame(Color::White());
    EXPECT_EQ(board.game->winners.size(), 2u);
}

TEST(GameMoves, OnlineHalvesAddTheirOwnHandlers) {
    Board board;
    engine::HeadlessRunner runner;
    runner.Frame();
    LogCapture log;
    int earlier = 0;
    // The assignment leaves a single handler in the list. SetOnlinePlayerB must add to it and not
    // replace it, so one pull both counts here and moves the Divider down by 5.
    board.b->PlayerPulledEvent = {[&](Player*, PlayerSide) { ++earlier; }};
    board.game->SetOnlinePlayerB(board.b);
    float y = board.divider->position().y;
    board.b->PlayerPulled();
    EXPECT_EQ(earlier, 1);
    EXPECT_NEAR(board.divider->position().y, y - 5, 1e-4);
    EXPECT_TRUE(log.Has("Game: SetOnlinePlayerB"));
    EXPECT_TRUE(log.Has("Game: PlayerB pulled"));
    board.game->LoadTheme();  // replaces every handler with the one pull action
    EXPECT_EQ(board.b->PlayerPulledEvent.size(), 1u);
}

// The advert gates and the consent gate, on the game scene with and without an ads manager.
namespace {
struct Gates : GameSceneFixture {
    int successes = 0;
    std::function<void()> Success() {
        // The action holds a pointer to the fixture, so it must not be called after the test has
        // ended.
        return [this] { ++successes; };
    }
};
}  // namespace

TEST_F(Gates, RemoteSwitchesOffBypassWithTheirLines) {
    LaunchWelcomed();
    LogCapture log;
    game->ShowRewardedAdIfAvailable(Success());
    EXPECT_TRUE(log.Has("Game: ShowRewardedAdIfAvailable is bypassed as its false in remote config"));
    // A switched-off gate counts as passed: the caller's action runs at once, without an advert.
    EXPECT_EQ(successes, 1);
    game->ShowRewardedAdIfAvailable(nullptr);  // no action given: only the line
    game->ShowInterstitialAdIfAvailable();
    EXPECT_TRUE(log.Has("Game: ShowInterstitialAdIfAvailable is bypassed as its false in remote config"));
}

// Switched on but with no advert to show: no waiting popup, and the caller of the rewarded gate is
// never held back, with or without an ads manager.
TEST_F(Gates, SwitchedOnWithoutAnAdvertTheCallerGoesOn) {
    auto supply = std::make_shared<platform::InProcessAdSupply>();
    // Both kinds are told to find no advert, and the supply is installed before the launch because
    // the first loads start with the scene.
    supply->SetOutcome(platform::AdKind::Interstitial, platform::AdOutcome::NoFill);
    supply->SetOutcome(platform::AdKind::Rewarded, platform::AdOutcome::NoFill);
    platform::HouseAds::SetSupply(supply);
    LaunchWelcomed();
    NuvelServicesManager::Instance()->BOOL_ENABLE_CUSTOMIZEAPPLY_AD = true;
    NuvelServicesManager::Instance()->BOOL_ENABLE_GAMEEND_AD = true;
    LogCapture log;
    ASSERT_TRUE(platform::HouseAds::WaitIdle());
    runner.Frames(3);  // the SDK has started and both loads came back empty
    // Makes sure the first call meets a started manager without adverts, and not one that is still
    // starting.
    ASSERT_TRUE(AdsManager::Instance()->IsInitialized());
    game->ShowRewardedAdIfAvailable(Success());
    EXPECT_EQ(successes, 1);
    Object::Destroy(AdsManager::Instance()->gameObject());
    // The destroyed manager is gone only after a frame. The second call then takes the path
    // without a manager, and the action must still run.
    runner.Frame();
    ASSERT_EQ(AdsManager::Instance(), nullptr);
    game->ShowRewardedAdIfAvailable(Success());
    EXPECT_EQ(successes, 2);
    game->ShowInterstitialAdIfAvailable();
    runner.Frame();
    EXPECT_EQ(CountNamed("AdsWaitingPopup"), 0);
    EXPECT_FALSE(PopupManager::Instance()->adsWaitingPopup);
    // With both switches on, neither gate may take the bypass path, so its lines must be absent.
    EXPECT_FALSE(log.Contains("bypassed"));
}

TEST_F(Gates, ConsentIsAskedOnlyWhileNotDetermined) {
    LaunchWelcomed();
    int ends = 0;
    LogCapture log;
    game->CheckUserConsent([&] { ++ends; });
    // Stops the test here if there is no popup, since the click below needs one.
    ASSERT_EQ(CountNamed("AdsConsentPopup"), 1);
    EXPECT_EQ(ends, 0);  // waits for the answer
    Click("Canvas/AdsConsentPopup/Random");
    EXPECT_TRUE(log.Has("Set Ads Personalization False"));
    EXPECT_EQ(ends, 1);
    // The answer is stored even though it turned personalization off, which is why the next check
    // does not ask again.
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_USERCONSENT), 1);
    // Gives the answered popup time to go, so that the count below would show only a new one.
    runner.Wait(0.5);

    game->CheckUserConsent([&] { ++ends; });  // answered: at once, no popup
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(CountNamed("AdsConsentPopup"), 0);
}
