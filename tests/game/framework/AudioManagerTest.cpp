/*
 * Checks that music and effects play on their own sources and that the music and sound switches
 * are applied, saved and read back. The first fixture builds a manager by hand, while the second
 * loads the real game scene and lets the match make the calls. Both judge the result mainly from
 * the shared AudioOutput event log, filtered by source path, and from the stored preferences. Log,
 * engine and preferences outlive a single run, so each run resets them first. A manager reads its
 * switches and starts the menu music in its first frame, so its store, clips and sources must be
 * in place before that.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Screen.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "game/StoreTestSupport.h"
#include "game/duel/Game.h"
#include "game/framework/AudioManager.h"
#include "game/framework/SaveHelper.h"
#include "game/framework/SaveManager.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/GameScenes.h"

using namespace tallowen;
using engine::Preferences;
using Kind = engine::AudioEvent::Kind;

namespace {

AudioClipPtr Clip(const std::string& name, float seconds) {
    // The clip holds 100 silent samples per second, so 10 seconds make 1000 samples.
    return std::make_shared<AudioClip>(
        AudioClip{name, 100, std::vector<float>(static_cast<size_t>(seconds * 100))});
}

// Returns clip names in the order they were logged. Without a kind it takes every event of the
// source, so an empty result means the source did nothing at all, not merely that it played
// nothing.
std::vector<std::string> Events(const std::string& source, std::optional<Kind> kind = std::nullopt) {
    std::vector<std::string> out;
    for (const auto& e : AudioOutput::events())
        if (e.source == source && (!kind || e.kind == *kind)) out.push_back(e.clip);
    return out;
}

// A save store bound through SaveHelper, then a manager with a music source on its own object and
// an effects source on a child, as the game scene builds it. Each run starts from the file on disk.
struct AudioManagerFixture : ::testing::Test {
    engine::HeadlessRunner runner{0.25};
    AudioManager* am = nullptr;
    AudioSource* music = nullptr;
    AudioSource* sfx = nullptr;

    void SetUp() override {
        test::RemovePreferencesFile();
        AudioOutput::ClearEvents();
    }
    void TearDown() override { test::RemovePreferencesFile(); }

    // A fresh run: everything from the last one gone, the preferences reopened from the file.
    void NewRun() {
        // The old objects go first, then the preferences are closed, so the new manager sees only
        // what reached the file.
        engine::Engine::Reset();
        Preferences::Close();
        AudioOutput::ClearEvents();
        GameObject::Create("SaveManager")->AddComponent<SaveManager>();
        // The store has to be bound before the frame below, because the manager reads its switches
        // when it starts. Unbound, it would keep both on and save nothing.
        SaveHelper::Init("");
        GameObject* go = GameObject::Create("Audio");
        music = go->AddComponent<AudioSource>();
        music->loop = true;
        // The log names a source by its object path, so this child appears as "Audio/SFX" and its
        // parent as "Audio".
        sfx = GameObject::Create("SFX", go->transform())->AddComponent<AudioSource>();
        am = go->AddComponent<AudioManager>();
        // Setting the clips after AddComponent is early enough, since the manager does not use
        // them until its first frame.
        am->menuAudio = Clip("menu", 10);
        am->gameAudio = Clip("match", 10);
        am->beep = Clip("beep", 0.1f);
        am->sfxAudio = sfx;
        runner.Frame();  // Start runs Init
    }
};

}  // namespace

TEST_F(AudioManagerFixture, StartReadsOnlyOneAsOnAndWritesTheSwitchesBackClean) {
    struct Case {
        std::optional<int> stored;  // none: first run, the key's default applies
        bool on;
        int written;
    };
    // Only a stored 1 means on. A 2, a -1 or the smallest integer reads as off and is written back
    // as 0, so after the start the file holds nothing but 0 or 1.
    for (Case c : {Case{std::nullopt, true, 1}, Case{1, true, 1}, Case{0, false, 0}, Case{2, false, 0},
                   Case{-1, false, 0}, Case{INT32_MIN, false, 0}}) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "unset");
        test::RemovePreferencesFile();
        if (c.stored) {
            Preferences::SetInt("music_on", *c.stored);
            Preferences::SetInt("sound_on", *c.stored);
        }
        NewRun();
        EXPECT_EQ(am->music_on, c.on);
        EXPECT_EQ(am->sound_on, c.on);
        // The manager does not write 99, so getting it back would show that the key was never
        // stored.
        EXPECT_EQ(Preferences::GetInt("music_on", 99), c.written);
        EXPECT_EQ(Preferences::GetInt("sound_on", 99), c.written);
        // The menu music starts either way; only its mute follows the switch.
        EXPECT_EQ(am->audioSource.get(), music);
        EXPECT_TRUE(music->isPlaying());
        EXPECT_EQ(music->clip->name, "menu");
        EXPECT_EQ(music->mute(), !c.on);
        EXPECT_EQ(Events("Audio", Kind::Play), std::vector<std::string>{"menu"});
    }
}

TEST_F(AudioManagerFixture, MutedMusicKeepsPlayingAndResumesWhereItGotTo) {
    Preferences::SetInt("music_on", 0);
    NewRun();
    ASSERT_TRUE(music->mute());
    runner.Wait(2);
    EXPECT_TRUE(music->isPlaying());
    const float silentlyReached = music->time();
    // Frames last a quarter of a second, and the check allows for one of them: 2 - 0.25 = 1.75.
    EXPECT_GE(silentlyReached, 1.75f);

    // Despite the name, true switches the music on and false mutes it. MuteSound takes its
    // argument the same way.
    am->MuteMusic(true);
    EXPECT_TRUE(am->music_on);
    EXPECT_FALSE(music->mute());
    // No frame has passed since the position was read, so it must match exactly; a restart would
    // show as 0.
    EXPECT_FLOAT_EQ(music->time(), silentlyReached);
    EXPECT_EQ(Events("Audio", Kind::Play), std::vector<std::string>{"menu"});  // not restarted
    EXPECT_EQ(Events("Audio", Kind::Unmute), std::vector<std::string>{"menu"});
    EXPECT_EQ(Preferences::GetInt("music_on", 99), 1);

    am->MuteMusic(false);
    EXPECT_TRUE(music->mute());
    // Switching off only mutes. The source keeps running, which is what lets the music resume
    // further on.
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(Preferences::GetInt("music_on", 99), 0);
}

TEST_F(AudioManagerFixture, MusicClipsChangeFromTheirStartAndKeepTheMute) {
    NewRun();
    // Muted before the stop, so that the checks below can show the mute outliving both the stop
    // and the change of clip.
    am->MuteMusic(false);
    runner.Wait(1);
    am->StopBackgroundMusic();
    EXPECT_FALSE(music->isPlaying());
    runner.Wait(1);
    EXPECT_FALSE(music->isPlaying());  // silent until the next play

    am->PlayGameAudio();
    EXPECT_EQ(music->clip->name, "match");
    EXPECT_FLOAT_EQ(music->time(), 0);
    EXPECT_TRUE(music->mute());
    am->MuteMusic(true);
    // The wait moves the position away from 0, so the check after the next clip change really
    // proves a start from the beginning.
    runner.Wait(1);
    am->PlayMenuAudio();
    EXPECT_EQ(music->clip->name, "menu");
    EXPECT_FLOAT_EQ(music->time(), 0);
    EXPECT_FALSE(music->mute());
    EXPECT_EQ(Events("Audio", Kind::Play), (std::vector<std::string>{"menu", "match", "menu"}));
    EXPECT_TRUE(Events("Audio/SFX").empty());  // music never goes to the effects source
}

TEST_F(AudioManagerFixture, EffectsFollowTheSoundSwitchAndTheSwitchComesBeforeTheEmptyClipWarning) {
    NewRun();
    engine::LogCapture log;
    am->MuteSound(false);
    EXPECT_EQ(Preferences::GetInt("sound_on", 99), 0);
    // With the sound off, a null clip must not even warn, because the switch is tested before the
    // clip.
    am->PlaySFX(nullptr);
    am->PlaySFX(Clip("pull", 0.2f));
    am->PlayBeep();
    EXPECT_TRUE(Events("Audio/SFX").empty());
    EXPECT_EQ(log.Count("Cannot play as clip is null"), 0);

    am->MuteSound(true);
    EXPECT_EQ(Preferences::GetInt("sound_on", 99), 1);
    am->PlaySFX(nullptr);
    EXPECT_EQ(log.Count("Cannot play as clip is null"), 1);
    // Effects overlap: each is its own one-shot, none stops another or touches the music.
    am->PlaySFX(Clip("pull", 0.2f));
    am->PlaySFX(Clip("pull", 0.2f));
    am->PlayBeep();
    // Two shots of the same clip in a row are both logged, so a repeat neither replaces nor drops
    // the one before it.
    EXPECT_EQ(Events("Audio/SFX", Kind::OneShot), (std::vector<std::string>{"pull", "pull", "beep"}));
    EXPECT_TRUE(Events("Audio/SFX", Kind::Stop).empty());
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioManagerFixture, SwitchesSurviveARestart) {
    NewRun();
    am->MuteMusic(false);
    am->MuteSound(false);
    NewRun();
    EXPECT_FALSE(am->music_on);
    EXPECT_FALSE(am->sound_on);
    EXPECT_TRUE(music->mute());
    // Only the music goes back on. The last run then shows the two switches are stored separately,
    // with the sound still off.
    am->MuteMusic(true);
    NewRun();
    EXPECT_TRUE(am->music_on);
    EXPECT_FALSE(am->sound_on);
}

TEST_F(AudioManagerFixture, WithoutABoundStoreTheSwitchesStayOnForTheRun) {
    engine::LogCapture log;
    // Built by hand instead of through NewRun, which would bind a store.
    GameObject* go = GameObject::Create("Audio");
    music = go->AddComponent<AudioSource>();
    am = go->AddComponent<AudioManager>();
    am->menuAudio = Clip("menu", 10);
    runner.Frame();
    EXPECT_TRUE(am->music_on);
    EXPECT_TRUE(am->sound_on);
    EXPECT_FALSE(music->mute());
    EXPECT_TRUE(music->isPlaying());
    // The manager notices the missing store itself, so SaveHelper's own message does not appear
    // and a single warning covers both switches.
    EXPECT_EQ(log.Count("SaveHelper: no save store is bound"), 0);
    EXPECT_EQ(log.Count("AudioManager: no save store is bound; the music and sound switches are not saved"),
              1);
}

TEST_F(AudioManagerFixture, InstanceIsTheLiveManagerOnly) {
    NewRun();
    EXPECT_EQ(AudioManager::instance.get(), am);
    Object::Destroy(am->gameObject());
    runner.Frame();
    // The pointer is compared after a frame, once the destruction has taken effect; code that uses
    // the instance must be ready for null.
    EXPECT_EQ(AudioManager::instance, nullptr);
}

// The game scene as the player gets it: its own manager, clips and save keys, and the match's calls.
struct GameSceneAudio : ::testing::Test {
    engine::HeadlessRunner runner;

    void SetUp() override { test::RemovePreferencesFile(); }
    void TearDown() override { test::RemovePreferencesFile(); }
    void Load() {
        engine::Engine::Reset();
        Preferences::Close();
        AudioOutput::ClearEvents();
        // Registering comes after the engine reset and before LoadScene, which looks the scene up
        // by name.
        RegisterGameScenes();
        ASSERT_TRUE(SceneManager::LoadScene(GameScene::kSceneName));
        runner.Frame();
        ASSERT_TRUE(AudioManager::instance);
    }
};

TEST_F(GameSceneAudio, SceneSuppliesEverySettingAndStartsTheMenuMusic) {
    Load();
    AudioManager* am = AudioManager::instance.get();
    ASSERT_TRUE(am->menuAudio && am->gameAudio && am->beep);
    ASSERT_TRUE(am->sfxAudio);
    EXPECT_EQ(am->audioSource.get(), am->GetComponent<AudioSource>());
    EXPECT_NE(am->sfxAudio.get(), am->audioSource.get());
    EXPECT_TRUE(am->audioSource->loop);
    // In the real scene the object is called "AudioManager", so that is its path in the log, not
    // "Audio" as in the hand-built fixture.
    EXPECT_EQ(Events("AudioManager", Kind::Play), std::vector<std::string>{am->menuAudio->name});
    EXPECT_TRUE(SaveHelper::Contains(SaveHelper::KEY_MUSIC_ON));
}

TEST_F(GameSceneAudio, MatchCallsSound) {
    Load();
    AudioManager* am = AudioManager::instance.get();
    Game* game = Game::Instance();
    // Drops the menu music's start, so the counts below come from the match alone.
    AudioOutput::ClearEvents();
    game->HideMenuAndRestart2PlayerGame();
    EXPECT_EQ(Events("AudioManager", Kind::Stop).size(), 1u);
    // The limit of 600 frames makes a count-down that never ends fail at the next check instead of
    // hanging the test.
    for (int i = 0; i < 600 && !game->GameIsRunning; ++i) runner.Frame();
    ASSERT_TRUE(game->GameIsRunning);
    // "3", "2", "1", "GO": one beep each; the tick that ends the count-down plays none.
    EXPECT_EQ(Events("AudioManager/SFX", Kind::OneShot),
              (std::vector<std::string>{"beep", "beep", "beep", "beep"}));
    EXPECT_EQ(Events("AudioManager", Kind::Play), std::vector<std::string>{am->gameAudio->name});

    AudioOutput::ClearEvents();
    runner.Tap({static_cast<float>(Screen::width()) / 2, Screen::height() * 0.8f});
    runner.Frame();
    auto shots = Events("AudioManager/SFX", Kind::OneShot);
    ASSERT_EQ(shots.size(), 1u);
    // A search held to position 0 returns 0 only if the name begins with "pull_", so any clip with
    // that prefix passes.
    EXPECT_EQ(shots[0].rfind("pull_", 0), 0u) << shots[0];

    // The same tap is repeated with the sound off, so the switch is the only thing that can
    // silence it.
    am->MuteSound(false);
    AudioOutput::ClearEvents();
    runner.Tap({static_cast<float>(Screen::width()) / 2, Screen::height() * 0.8f});
    runner.Frame();
    EXPECT_TRUE(Events("AudioManager/SFX").empty());
}

TEST_F(GameSceneAudio, SwitchesSurviveReloadingTheGame) {
    Load();
    AudioManager::instance->MuteMusic(false);
    AudioManager::instance->MuteSound(false);
    // Loading again keeps the preferences file, which only SetUp and TearDown remove, so the new
    // manager must find both switches off.
    Load();
    EXPECT_FALSE(AudioManager::instance->music_on);
    EXPECT_FALSE(AudioManager::instance->sound_on);
    EXPECT_TRUE(AudioManager::instance->audioSource->mute());
}
