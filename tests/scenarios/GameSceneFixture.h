#pragma once
// The game scene loaded headless from a store with no preferences file, as on a first install, and
// the moves a player makes on it: clicks on scene paths, taps at screen pixels, whole matches.
#include <gtest/gtest.h>

#include <string>

#include "engine/Preferences.h"
#include "engine/Screen.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "game/duel/Game.h"
#include "game/framework/SaveHelper.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/GameScenes.h"
#include "platform/Analytics.h"
#include "platform/Permission.h"
#include "tests/game/StoreTestSupport.h"

namespace tallowen::test {

struct GameSceneFixture : ::testing::Test {
    engine::HeadlessRunner runner;
    Game* game = nullptr;

    void SetUp() override {
        RemovePreferencesFile();
        // A first install: the phone has granted the game nothing yet.
        platform::AppSettingsScreen::ResetForTests();
        platform::Permission::SetState(platform::Permission::PostNotifications,
                                       platform::PermissionState::NotAsked);
        Screen::SetSize(540, 960);
        RegisterGameScenes();
        platform::Analytics::ClearEvents();
    }

    // Builds the game scene directly (no boot) and runs its first frame, in which Game starts.
    void Launch() {
        ASSERT_TRUE(SceneManager::LoadScene(GameScene::kSceneName));
        runner.Frame();
        game = Game::Instance();
        ASSERT_NE(game, nullptr);
    }
    // A launch of a version that has already welcomed the player: no first-open popups.
    void LaunchWelcomed() {
        engine::Preferences::SetInt("welcome." + Application::version(), 1);
        Launch();
    }

    void Click(const std::string& path) {
        std::string why;
        ASSERT_TRUE(runner.Click(path, &why)) << path << ": " << why;
    }
    static bool Shown(const std::string& path) { return GameObject::Find(path) != nullptr; }
    static int CountNamed(const std::string& name) {
        int n = 0;
        if (GameObject* canvas = GameObject::Find("Canvas"))
            for (auto& child : canvas->children())
                if (child->name() == name && child->activeInHierarchy()) ++n;
        return n;
    }
    static int Events(const std::string& name) {
        int n = 0;
        for (auto& e : platform::Analytics::Events()) n += e.name == name;
        return n;
    }

    Vector2 Top() const { return {270, 800}; }
    Vector2 Bottom() const { return {270, 160}; }
    void WaitForPlay() {
        for (int i = 0; i < 600 && !game->GameIsRunning; ++i) runner.Frame();
        ASSERT_TRUE(game->GameIsRunning);
    }
    void TapUntilEnd(Vector2 p) {
        for (int taps = 0; game->GameIsRunning && taps < 500; ++taps) {
            runner.Tap(p);
            runner.Frame();
        }
        ASSERT_FALSE(game->GameIsRunning);
    }
    // From the full menu: a two-player match played to B's win, the results popup open over it.
    void PlayTwoPlayerMatch() {
        Click("Canvas/Menu/Play");
        Click("Canvas/Menu/TwoPlayers");
        WaitForPlay();
        TapUntilEnd(Bottom());
        runner.Wait(0.3);  // the results popup has finished opening
    }
};

}  // namespace tallowen::test
