/*
 * Steps a Player through fixed time frames on a headless runner and checks when the bot pulls,
 * what a pull shows and plays, where Init and SetSide place the half, and which ids the remote
 * calls carry. The fixture's handler on PlayerPulledEvent records every pull, and the tests
 * compare those records after each run of frames. Game time moves when the runner runs a frame, so
 * a bot has to be switched on before the frames that should make it pull. Recorded sounds and the
 * time scale are static state, which is why they are cleared or put back.
 */
#include <gtest/gtest.h>

#include "engine/backends/headless/HeadlessRunner.h"
#include "game/duel/Player.h"
#include "game/framework/AudioManager.h"

using namespace tallowen;

namespace {
// One half with two splashes and a pull clip, counting its pulls; an audio manager hears the sounds.
struct PlayerFixture : ::testing::Test {
    // A quarter of a second is exact in binary, so two frames add up to exactly 0.5 and the
    // comparisons with the interval don't depend on rounding.
    engine::HeadlessRunner runner{0.25};
    Player* player = nullptr;
    std::vector<bool> splashShownAtEvent;
    std::vector<PlayerSide> sides;
    int pulls = 0;

    void SetUp() override {
        GameObject* audio = GameObject::Create("Audio");
        auto* am = audio->AddComponent<AudioManager>();
        am->sfxAudio = audio->AddComponent<AudioSource>();
        GameObject* go = GameObject::CreateUI("PlayerA");
        player = go->AddComponent<Player>();
        for (const char* n : {"S1", "S2"}) {
            GameObject* s = GameObject::CreateUI(n, go->transform());
            s->SetActive(false);
            player->splashes.push_back(s);
        }
        player->pullAudios = {std::make_shared<AudioClip>(AudioClip{"pull", 44100, std::vector<float>(10)})};
        // Replaces the whole handler list with one recorder. It notes the splash state at the
        // moment of the event, which is the only way to tell afterwards whether the splash came
        // before or after it.
        player->PlayerPulledEvent = {[this](Player*, PlayerSide side) {
            ++pulls;
            sides.push_back(side);
            splashShownAtEvent.push_back(AnySplashShown());
        }};
        // One frame runs before the sounds are cleared, so whatever that frame plays isn't counted
        // by a test.
        runner.Frame();
        AudioOutput::ClearEvents();
    }
    bool AnySplashShown() const {
        for (auto* s : player->splashes)
            if (s->activeSelf()) return true;
        return false;
    }
    // Sets no side: a Player that never went through Init counts as the Opponent, the one side
    // SetAsBot accepts.
    void MakeBot(float frequency) {
        player->canPlay = true;
        player->SetAsBot(frequency);
    }
};
}  // namespace

TEST_F(PlayerFixture, BotPullsOnTheThirdQuarterSecondFrameAtHalfSecondInterval) {
    MakeBot(0.5f);
    std::vector<int> pullFrames;
    // The counter reads 0.25, 0.5, then 0.75 on frame 3, which pulls and starts again from zero.
    // If the surplus 0.25 were carried over, the pulls would fall on frames 3, 5, 7 and 9.
    for (int f = 1; f <= 9; ++f) {
        int before = pulls;
        runner.Frame();
        if (pulls != before) pullFrames.push_back(f);
    }
    // Two frames make exactly 0.5, which is not more than the interval; the rest is dropped.
    EXPECT_EQ(pullFrames, (std::vector<int>{3, 6, 9}));
}

TEST_F(PlayerFixture, BotAtIntervalZeroPullsWheneverTimePasses) {
    MakeBot(0.0f);
    runner.Frames(4);
    EXPECT_EQ(pulls, 4);
    // At scale 0 a frame adds no time, and a counter of 0 is not more than an interval of 0.
    Time::SetTimeScale(0);
    runner.Frames(4);
    EXPECT_EQ(pulls, 4);
    // The scale is global, so it goes back to 1 for the tests that run after this one.
    Time::SetTimeScale(1);
}

TEST_F(PlayerFixture, BotKeepsTimeCollectedInTheLastMatch) {
    MakeBot(0.5f);
    runner.Frame();  // 0.25 s collected when the match stops
    player->canPlay = false;
    // Ten frames would add 2.5 s, but nothing is collected while canPlay is false. Init then
    // leaves the counter as it was.
    runner.Frames(10);
    player->Init(PlayerSide::Opponent, false, nullptr, false);
    EXPECT_EQ(player->botTimeCounter, 0.25f);
    MakeBot(0.5f);
    // From the kept 0.25 the counter goes 0.375, 0.5, 0.625, so the third frame pulls. A counter
    // starting from zero would only reach 0.375 by then.
    runner.SetFrameSeconds(0.125);
    runner.Frames(2);  // 0.5 in all: not yet more than the interval
    EXPECT_EQ(pulls, 0);
    runner.Frame();  // the first frame with more than 0.25 s of this match
    EXPECT_EQ(pulls, 1);
}

TEST_F(PlayerFixture, BotPullShowsSplashAndPlaysSoundLikeAHumanPull) {
    // An interval shorter than one 0.25 s frame makes the very first frame pull.
    MakeBot(0.1f);
    LogCapture log;
    runner.Frame();
    EXPECT_EQ(pulls, 1);
    EXPECT_TRUE(log.Has("Player: Player Pulled Opponent"));
    EXPECT_EQ(sides, std::vector<PlayerSide>{PlayerSide::Opponent});
    EXPECT_EQ(splashShownAtEvent, std::vector<bool>{false});  // the Divider moves before the splash
    EXPECT_TRUE(AnySplashShown());
    ASSERT_EQ(AudioOutput::events().size(), 1u);
    EXPECT_EQ(AudioOutput::events()[0].clip, "pull");
}

TEST_F(PlayerFixture, OnlyTheOpponentCanBeTheBot) {
    player->Init(PlayerSide::You, false, nullptr, true);
    LogCapture log;
    player->SetAsBot(0.1f);
    EXPECT_FALSE(player->isBot);
    // A refused call leaves the interval at 0.5 instead of taking the 0.1 it was given.
    EXPECT_EQ(player->botFrequency, 0.5f);
    EXPECT_TRUE(log.Contains("Only the Opponent / Player A can be the opponent"));
    EXPECT_EQ(log.Entries().at(0).level, LogLevel::Error);
}

TEST_F(PlayerFixture, SplashDrawnTwiceIsHiddenByTheFirstTimer) {
    // With a single splash left, both draws must pick the same object.
    player->splashes.resize(1);
    runner.SetFrameSeconds(0.05);
    player->ShowSplash();
    runner.Frames(2);  // 0.1 s
    // Drawing again doesn't restart the timer: the splash goes out with the first draw's timer,
    // after only 0.1 s of the second draw.
    player->ShowSplash();
    runner.Frames(2);  // 0.2 s after the first draw
    EXPECT_FALSE(player->splashes[0]->activeSelf());
}

TEST_F(PlayerFixture, InitPlacesPaintsAndShows) {
    auto* body = player->gameObject()->AddComponent<engine::Image>();
    player->body = body;
    // Hidden first, so the active check below shows that Init itself turns the object on.
    player->Hide();
    auto props = std::make_shared<PlayerData>();
    props->BodyColor = Color(1, 0, 0, 1);
    player->Init(PlayerSide::You, true, props, true);
    EXPECT_TRUE(player->gameObject()->activeSelf());
    EXPECT_EQ(player->transform()->localPosition(), Vector3(35, -750, 0));
    EXPECT_EQ(body->color, Color(1, 0, 0, 1));
    EXPECT_EQ(player->playerProps, props);  // shared with the caller
    player->SetSide(PlayerSide::Opponent);
    EXPECT_EQ(player->transform()->localPosition(), Vector3(-23, 750, 0));
    // A value outside the enum leaves the half where the last valid side put it.
    player->SetSide(static_cast<PlayerSide>(7));
    EXPECT_EQ(player->transform()->localPosition(), Vector3(-23, 750, 0));
}

TEST_F(PlayerFixture, RemoteCallsKeepTheirWireIdentities) {
    // Stops the test here on a wrong size, because the lines below index up to 3.
    ASSERT_EQ(Player::kRemoteCalls.size(), 4u);
    EXPECT_EQ(Player::kRemoteCalls[0].id, 3364012449u);
    EXPECT_STREQ(Player::kRemoteCalls[1].name, "PlayerPulledServerRPC");
    EXPECT_EQ(Player::kRemoteCalls[2].id, 668652192u);
    EXPECT_EQ(Player::kRemoteCalls[3].id, 2996141097u);
    // With no networked game listening, sending does nothing at all.
    player->PlayerPulledServerRPC(PlayerSide::You);
    player->PlayerPulledClientRPC(PlayerSide::You);
    EXPECT_EQ(pulls, 0);
}
