// One save-store set and one read (which writes the value back) on the real SQLite file, synced as the
// game runs it: the cost a player pays each time a value changes or is looked at.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Preferences.h"
#include "game/GameCommon.h"
#include "game/framework/SaveManager.h"

namespace {

using namespace tallowen;

struct Store {
    Store() {
        Debug::SetConsoleEnabled(false);
        dir = std::filesystem::temp_directory_path() / ("tallowen-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        Application::SetDataFolder(dir.string());
        manager = GameObject::Create("SaveManager")->AddComponent<SaveManager>();
        manager->RegisterSaveVariable_Int("PlayCount", 0);
    }
    ~Store() {
        engine::Preferences::Close();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    SaveManager* manager;
};

Store& TheStore() {
    static Store s;
    return s;
}

void BM_SaveManagerSet(benchmark::State& state) {
    auto* m = TheStore().manager;
    int32_t n = 0;
    for (auto _ : state) m->SetValue("PlayCount", n++);
    Debug::ClearCapture();
}
BENCHMARK(BM_SaveManagerSet);

void BM_SaveManagerRead(benchmark::State& state) {
    auto* m = TheStore().manager;
    for (auto _ : state) benchmark::DoNotOptimize(m->GetValue_Int("PlayCount"));
    Debug::ClearCapture();
}
BENCHMARK(BM_SaveManagerRead);

}  // namespace

BENCHMARK_MAIN();
