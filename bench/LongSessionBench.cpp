// A long session: bot matches one after another in the game scene, headless, as a player who never
// closes the game would play them. Reports the resident memory after a warm-up and at the end; a
// session that holds steady grows by a small constant, not by something per match.
//
//   build/bench/bench_LongSessionBench                         (300 and 5000 matches)
//   build/bench/bench_LongSessionBench --benchmark_filter=/5000
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/MainThreadQueue.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "game/duel/Game.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/GameScenes.h"

namespace {

using namespace engine;

// Resident set size of this process in KiB, from the kernel's own count.
double ResidentKiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6));
    return 0;
}

class Session {
public:
    Session() {
        Engine::Reset();
        Screen::SetSize(540, 960);
        SceneManager::LoadScene(tallowen::GameScene::kSceneName);
        runner_.Frames(2);
        GameObject* go = GameObject::Find("Canvas/Game");
        game_ = go ? go->GetComponent<tallowen::Game>() : nullptr;
    }
    bool ok() const { return game_ != nullptr; }

    // Plays one bot match to its end and answers what the end brings up as a player would: no to the
    // notification question, then Retry and Play on the difficulty popup, which starts the next
    // match. False when a match does not end within ten minutes of game time.
    bool PlayMatch() {
        if (!StartFromTheResults()) game_->HideMenuAndRestartBotGame();
        bool started = false;
        for (int frame = 0; frame < 9000; ++frame) {
            runner_.Frame();
            if (game_->GameIsRunning) started = true;
            if (started && !game_->GameIsRunning) {
                runner_.Wait(0.5);  // the results and prompts open
                if (FindByScriptPath("Canvas/NotificationPopup")) {
                    runner_.Click("Canvas/NotificationPopup/NoButton");
                    runner_.Wait(0.5);
                }
                return true;
            }
        }
        return false;
    }

    // Objects under the canvas: popups that never went away would pile up here.
    size_t CanvasChildren() const {
        GameObject* canvas = GameObject::Find("Canvas");
        return canvas ? canvas->transform()->childCount() : 0;
    }

private:
    bool StartFromTheResults() {
        if (!FindByScriptPath("Canvas/ResultPopup") || !runner_.Click("Canvas/ResultPopup/Retry"))
            return false;
        runner_.Wait(0.5);
        bool played = runner_.Click("Canvas/DifficultyPopup/Play");
        runner_.Wait(0.5);
        return played;
    }

    // Frames of a fifteenth of a second: the same matches in game time, in fewer steps.
    HeadlessRunner runner_{1.0 / 15};
    tallowen::Game* game_ = nullptr;
};

void BM_LongSessionMemory(benchmark::State& state) {
    const int matches = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Session session;
        if (!session.ok()) return state.SkipWithError("the game scene has no Game");
        // Warm-up: caches and pools fill during the first matches, and the log capture (the most
        // recent 10000 lines, about a hundred matches' worth) reaches its cap.
        for (int i = 0; i < 120; ++i)
            if (!session.PlayMatch()) return state.SkipWithError("a match did not end");
        double start = ResidentKiB();
        double canvasStart = static_cast<double>(session.CanvasChildren());
        for (int i = 0; i < matches; ++i)
            if (!session.PlayMatch()) return state.SkipWithError("a match did not end");
        double end = ResidentKiB();
        state.counters["rss_start_KiB"] = start;
        state.counters["rss_end_KiB"] = end;
        state.counters["growth_KiB"] = end - start;
        state.counters["growth_per_match_B"] = (end - start) * 1024 / matches;
        state.counters["canvas_children_start"] = canvasStart;
        state.counters["canvas_children_end"] = static_cast<double>(session.CanvasChildren());
    }
    state.counters["matches"] = matches;
}
BENCHMARK(BM_LongSessionMemory)->Arg(300)->Arg(5000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    Debug::SetConsoleEnabled(false);
    auto dir = std::filesystem::temp_directory_path() / ("tallowen-bench-" + std::to_string(getpid()));
    Application::SetDataFolder(dir.string());
    // The game writes its log file as it always does, so its rotation is part of the session.
    Debug::SetLogFile(Application::dataFolder() + "/log.txt");
    MainThreadQueue::MarkMainThread();
    tallowen::RegisterGameScenes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Debug::SetLogFile("");
    Engine::Reset();
    std::filesystem::remove_all(dir);
    return 0;
}
