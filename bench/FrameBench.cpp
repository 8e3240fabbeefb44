// Steady frames of the game scene on SDL's software renderer, each beside the bare frame (clear, four
// opaque rectangles, present) at the same size: a bot match (update alone, and update plus drawing),
// the menu, and the menu under one, two and three popups. Every figure is also given as a ratio to
// the bare frame measured in the same run, so a loaded machine moves both alike. Counters show that
// steady frames rasterise no glyph and make no texture.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/MainThreadQueue.h"
#include "engine/Preferences.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/backends/sdl/BareFrame.h"
#include "engine/backends/sdl/SoftwareTarget.h"
#include "engine/ui/kit/Popup.h"
#include "game/duel/Game.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/GameScenes.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

// The bare frame as a benchmark of its own, so it shows in the table beside the others.
void BM_BareFrame(benchmark::State& state) {
    sdl::BareFrame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!frame.ok()) return state.SkipWithError("no software renderer");
    for (auto _ : state) frame.Draw();
}
BENCHMARK(BM_BareFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMicrosecond);

// The game scene at a size, from a first launch with its welcome popups answered.
class Scene {
public:
    Scene(int width, int height) {
        Engine::Reset();
        // The scene registry and the console switch are engine state: a reset restores them.
        tallowen::RegisterGameScenes();
        Debug::SetConsoleEnabled(false);
        Screen::SetSize(width, height);
        sdl::InstallHeadlessRendering();
        Preferences::SetInt("welcome." + Application::version(), 1);
        SceneManager::LoadScene(tallowen::GameScene::kSceneName);
        runner_.Frames(2);
        game_ = tallowen::Game::Instance();
        CloseEveryPopup();
        runner_.Wait(0.5);
    }
    bool ok() const { return game_ != nullptr; }
    tallowen::Game& game() { return *game_; }
    HeadlessRunner& runner() { return runner_; }

    // Closes whatever popup is open: the results, a prompt, a message.
    static int CloseEveryPopup() {
        int closed = 0;
        if (GameObject* canvas = GameObject::Find("Canvas"))
            for (auto& child : canvas->children())
                if (auto* popup = child->GetComponent<Popup>(); popup && popup->isOpen()) {
                    popup->Close();
                    ++closed;
                }
        return closed;
    }

private:
    HeadlessRunner runner_;
    tallowen::Game* game_ = nullptr;
};

// A bot match that starts again whenever one ends: the results popup and any prompt are closed
// first, so every timed frame is a match frame and nothing piles up however long the run.
class Match : public Scene {
public:
    Match(int width, int height) : Scene(width, height) {
        if (ok()) Restart();
    }
    void Frame() {
        runner().Frame();
        if (++sinceRestart_ > 300 && !game().GameIsRunning) Restart();
    }
    bool inPlay() { return game().GameIsRunning; }
    int matches() const { return matches_; }  // begun, the first one included
    // Drawn frames until the match is in play again: after one that ended, the next one's start and
    // its count-down (whose changing numbers make new label pictures every match).
    void ToPlay() {
        for (int i = 0; i < 20000 && !inPlay(); ++i) {
            Frame();
            sdl::RenderHeadlessFrame();
        }
    }

private:
    void Restart() {
        if (CloseEveryPopup() > 0) runner().Wait(0.4);  // closed popups animate out and are destroyed
        game().HideMenuAndRestartBotGame();
        sinceRestart_ = 0;
        ++matches_;
    }
    int sinceRestart_ = 0;
    int matches_ = 0;
};

// Times the loop itself and sets the counters every drawn benchmark shows.
class Timed {
public:
    explicit Timed(benchmark::State& state) : state_(state), before_(sdl::HeadlessRenderer()->stats()) {}
    ~Timed() {
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
        const sdl::RenderStats& after = sdl::HeadlessRenderer()->stats();
        double bare = sdl::BareFrame::Milliseconds(Screen::width(), Screen::height());
        double perFrame = state_.iterations() > 0 ? ms / static_cast<double>(state_.iterations()) : 0;
        state_.counters["frame_ms"] = perFrame;
        state_.counters["bare_ms"] = bare;
        state_.counters["x_bare"] = bare > 0 ? perFrame / bare : 0;
        state_.counters["glyphs_rasterised"] =
            static_cast<double>(after.glyphsRasterised - before_.glyphsRasterised);
        state_.counters["textures_created"] =
            static_cast<double>(after.texturesCreated - before_.texturesCreated);
        state_.counters["triangles"] = static_cast<double>(after.trianglesDrawn);
    }
    void Start() { start_ = Clock::now(); }
    // What comes between Pause and Resume counts neither in the time nor in the counters.
    void Pause() {
        state_.PauseTiming();
        pausedAt_ = Clock::now();
        pausedStats_ = sdl::HeadlessRenderer()->stats();
    }
    void Resume() {
        const sdl::RenderStats& now = sdl::HeadlessRenderer()->stats();
        before_.glyphsRasterised += now.glyphsRasterised - pausedStats_.glyphsRasterised;
        before_.texturesCreated += now.texturesCreated - pausedStats_.texturesCreated;
        start_ += Clock::now() - pausedAt_;
        state_.ResumeTiming();
    }

private:
    benchmark::State& state_;
    sdl::RenderStats before_;
    sdl::RenderStats pausedStats_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point pausedAt_;
};

void BM_MatchUpdate(benchmark::State& state) {
    Match match(540, 960);
    if (!match.ok()) return state.SkipWithError("the game scene has no Game");
    for (int i = 0; i < 600; ++i) match.Frame();
    for (auto _ : state) match.Frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatchUpdate)->Unit(benchmark::kMicrosecond);

void BM_MatchFrame(benchmark::State& state) {
    Match match(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!match.ok()) return state.SkipWithError("the game scene has no Game");
    std::string why;
    // Warm up over a whole match, its results and ten seconds of the next one's play, so every glyph
    // and picture the timed frames show exists (a match begun again makes some of its own the first
    // time).
    for (int i = 0, inPlay = 0; i < 20000 && inPlay < 600; ++i) {
        match.Frame();
        if (!sdl::RenderHeadlessFrame(&why)) return state.SkipWithError(why.c_str());
        if (match.matches() >= 2 && match.inPlay()) ++inPlay;
    }
    Timed timed(state);
    timed.Start();
    for (auto _ : state) {
        // Only frames of a match in play are timed: one that ended is followed, untimed, by the next
        // one's start and count-down, however long the run.
        if (!match.inPlay()) {
            timed.Pause();
            match.ToPlay();
            timed.Resume();
        }
        match.Frame();
        sdl::RenderHeadlessFrame();
    }
}
BENCHMARK(BM_MatchFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMicrosecond);

// The menu, and the menu under `range(2)` popups stacked one on another.
void BM_MenuFrame(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!scene.ok()) return state.SkipWithError("the game scene has no Game");
    void (tallowen::Game::*opens[])() = {&tallowen::Game::OpenHowToPlayPopup,
                                         &tallowen::Game::OpenSettingsPopup, &tallowen::Game::OpenInfoPopup};
    for (int i = 0; i < state.range(2) && i < 3; ++i) {
        (scene.game().*opens[i])();
        scene.runner().Wait(0.5);
    }
    std::string why;
    for (int i = 0; i < 30; ++i) {
        scene.runner().Frame();
        if (!sdl::RenderHeadlessFrame(&why)) return state.SkipWithError(why.c_str());
    }
    Timed timed(state);
    timed.Start();
    for (auto _ : state) {
        scene.runner().Frame();
        sdl::RenderHeadlessFrame();
    }
}
BENCHMARK(BM_MenuFrame)
    ->ArgNames({"w", "h", "popups"})
    ->ArgsProduct({{540}, {960}, {0, 1, 2, 3}})
    ->ArgsProduct({{1080}, {1920}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMicrosecond);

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
