/*
 * Drives a kit button that has sounds attached by GameScene::AddButtonSounds and checks which
 * clips reach the audio output, with and without an AudioManager. The fixture builds the button
 * under "Canvas", clicks it through the headless runner by path, and reads the result back from
 * the recorded audio events. A test that wants the game's own manager must call LoadGameScene
 * before MakeButton, so that the button joins that scene's canvas.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/ui/kit/KitButton.h"
#include "game/StoreTestSupport.h"
#include "game/framework/AudioManager.h"
#include "game/framework/ButtonSounds.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/Sounds.h"

using namespace tallowen;
using Kind = engine::AudioEvent::Kind;

namespace {

// A kit button on a canvas, given its sounds the way the popup templates give them; counts clicks.
struct ButtonSoundsFixture : ::testing::Test {
    engine::HeadlessRunner runner;
    GameObject* button = nullptr;
    ButtonSounds* sounds = nullptr;
    int clicks = 0;

    // The sound setting outlives an engine reset through the preferences file, so a file left by
    // one test could silence the next.
    void SetUp() override { test::RemovePreferencesFile(); }
    void TearDown() override { test::RemovePreferencesFile(); }

    void LoadGameScene() {
        RegisterGameScenes();
        ASSERT_TRUE(SceneManager::LoadScene(GameScene::kSceneName));
        runner.Frame();
        ASSERT_TRUE(AudioManager::instance);
    }
    void MakeButton() {
        // The game scene may already have a canvas. Reusing it keeps the button's path at
        // "Canvas/OkButton", which Click and Played rely on.
        GameObject* canvas = GameObject::Find("Canvas");
        if (!canvas) {
            canvas = GameObject::CreateUI("Canvas");
            canvas->AddComponent<Canvas>();
        }
        button = GameObject::CreateUI("OkButton", canvas->transform());
        button->AddComponent<engine::KitButton>()->onClick.AddListener([this] { ++clicks; });
        sounds = GameScene::AddButtonSounds(button);
        runner.Frame();
        // Drops whatever was recorded while the scene and the button came up, so Played starts
        // from nothing.
        AudioOutput::ClearEvents();
    }
    // Keeps play events from this button's own source, so scene music or a stop event does not
    // count. Clip names stay in playing order.
    std::vector<std::string> Played() const {
        std::vector<std::string> out;
        for (const auto& e : AudioOutput::events())
            if (e.source == "Canvas/OkButton" && e.kind == Kind::Play) out.push_back(e.clip);
        return out;
    }
    void Click() {
        std::string error;
        ASSERT_TRUE(runner.Click("Canvas/OkButton", &error)) << error;
    }
};

}  // namespace

TEST_F(ButtonSoundsFixture, HelperGivesTheButtonItsOwnSourceAndTheClickClip) {
    MakeButton();
    EXPECT_EQ(sounds->audioSource.get(), button->GetComponent<AudioSource>());
    EXPECT_EQ(sounds->pressedSound, Sounds::ButtonClick());
    // A second call (a template decorated twice) reuses what is there.
    EXPECT_EQ(GameScene::AddButtonSounds(button), sounds);
    EXPECT_EQ(button->GetComponents<AudioSource>().size(), 1u);
}

TEST_F(ButtonSoundsFixture, PlaysOnEveryClickWhileNoAudioManagerExists) {
    MakeButton();
    ASSERT_FALSE(AudioManager::instance);
    Click();
    Click();  // restarts the sound from its start
    EXPECT_EQ(Played(), (std::vector<std::string>{"button_click", "button_click"}));
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonSoundsFixture, SilentWhileTheGameSceneHasSoundOff) {
    LoadGameScene();
    MakeButton();
    // Only the clip's name matters to the checks, so ten zero samples are enough.
    sounds->rolloverSound = std::make_shared<AudioClip>(AudioClip{"hover", 100, std::vector<float>(10)});

    Click();
    sounds->PlayRolloverSound();
    EXPECT_EQ(Played(), (std::vector<std::string>{"button_click", "hover"}));

    // The argument is the wanted sound state, not a mute flag: false silences the buttons, true
    // brings them back.
    AudioManager::instance->MuteSound(false);
    AudioOutput::ClearEvents();
    Click();
    sounds->PlayRolloverSound();
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(clicks, 2);  // the button still works, only silently

    // Music alone does not silence the buttons.
    AudioManager::instance->MuteSound(true);
    AudioManager::instance->MuteMusic(false);
    Click();
    EXPECT_EQ(Played(), std::vector<std::string>{"button_click"});
}

TEST_F(ButtonSoundsFixture, SoundOffRemembersAcrossAReloadAndAGoneManagerNoLongerSilences) {
    LoadGameScene();
    AudioManager::instance->MuteSound(false);
    // Resetting the engine and closing the preferences means the second load has to get the
    // setting from what was stored.
    engine::Engine::Reset();
    engine::Preferences::Close();
    LoadGameScene();
    MakeButton();
    Click();
    EXPECT_TRUE(Played().empty());

    // The frame completes the destruction. The stored setting is still off, yet the click plays,
    // because silence depends on a live manager.
    Object::Destroy(AudioManager::instance->gameObject());
    runner.Frame();
    Click();
    EXPECT_EQ(Played(), std::vector<std::string>{"button_click"});
}
