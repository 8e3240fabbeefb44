// One frame of the game scene during a bot match: the update alone, and the update plus drawing it on
// SDL's software renderer at the default window and at a phone's full-HD portrait size. Counters show
// that steady frames rasterise no glyph and make no texture.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/MainThreadQueue.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/backends/sdl/SoftwareTarget.h"
#include "game/duel/Game.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/GameScenes.h"

namespace {

using namespace engine;

// The game scene with a bot match under way, restarted whenever one ends so every frame has the
// count-down or pulls, splashes and the moving divider in it.
class Match {
public:
    Match(int width, int height) {
        Engine::Reset();
        Screen::SetSize(width, height);
        sdl::InstallHeadlessRendering();
        SceneManager::LoadScene(tallowen::GameScene::kSceneName);
        runner_.Frames(2);
        GameObject* go = GameObject::Find("Canvas/Game");
        game_ = go ? go->GetComponent<tallowen::Game>() : nullptr;
        Restart();
    }
    bool ok() const { return game_ != nullptr; }
    void Frame() {
        runner_.Frame();
        if (++sinceRestart_ > 300 && !game_->GameIsRunning) Restart();
    }

private:
    void Restart() {
        if (!game_) return;
        game_->HideMenuAndRestartBotGame();
        sinceRestart_ = 0;
    }
    HeadlessRunner runner_;
    tallowen::Game* game_ = nullptr;
    int sinceRestart_ = 0;
};

void Report(benchmark::State& state, const sdl::RenderStats& before, const sdl::RenderStats& after) {
    state.counters["glyphs_rasterised"] =
        static_cast<double>(after.glyphsRasterised - before.glyphsRasterised);
    state.counters["textures_created"] = static_cast<double>(after.texturesCreated - before.texturesCreated);
    state.counters["triangles_per_frame"] = static_cast<double>(after.trianglesDrawn);
}

void BM_GameFrameUpdate(benchmark::State& state) {
    Match match(540, 960);
    if (!match.ok()) return state.SkipWithError("the game scene has no Game");
    for (int i = 0; i < 600; ++i) match.Frame();
    for (auto _ : state) match.Frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameFrameUpdate)->Unit(benchmark::kMicrosecond);

void BM_GameFrameUpdateAndDraw(benchmark::State& state) {
    Match match(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!match.ok()) return state.SkipWithError("the game scene has no Game");
    std::string why;
    // Warm up over a whole count-down and some play, so every glyph and picture of the match exists.
    for (int i = 0; i < 600; ++i) {
        match.Frame();
        if (!sdl::RenderHeadlessFrame(&why)) return state.SkipWithError(why.c_str());
    }
    sdl::RenderStats before = sdl::HeadlessRenderer()->stats();
    for (auto _ : state) {
        match.Frame();
        sdl::RenderHeadlessFrame();
    }
    Report(state, before, sdl::HeadlessRenderer()->stats());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameFrameUpdateAndDraw)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Debug::SetConsoleEnabled(false);
    auto dir = std::filesystem::temp_directory_path() / ("tallowen-bench-" + std::to_string(getpid()));
    Application::SetDataFolder(dir.string());
    MainThreadQueue::MarkMainThread();
    tallowen::RegisterGameScenes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Engine::Reset();
    sdl::ShutdownHeadlessRendering();
    std::filesystem::remove_all(dir);
    return 0;
}
