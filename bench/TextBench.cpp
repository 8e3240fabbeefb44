// Text: asking a laid-out label for its quads again (the steady-frame case) against laying it out
// afresh, and drawing a screen of labels whose glyphs are all cached.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/backends/sdl/SoftwareTarget.h"
#include "engine/backends/sdl/TextLayout.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;

Text* MakeLabel(Transform* parent, const char* text, float y) {
    // All labels get the same 900 by 120 rectangle and font size, so what varies between callers
    // is the text and the height they are placed at.
    RectTransform* rt = GameObject::CreateUI("Label", parent)->rectTransform();
    rt->anchoredPosition = {0, y};
    rt->sizeDelta = {900, 120};
    auto* label = rt->gameObject()->AddComponent<Text>();
    label->text = text;
    label->fontSize = 48;
    return label;
}

// The data folder is chosen through a function-local static, so that step runs on the first call
// only and comes before the engine is reset. Later calls go straight to building a fresh canvas.
Canvas* MakeCanvas() {
    // The fonts keep their numbers in the data folder: a folder of the benchmark's own, not the
    // player's.
    static const bool folder =
        Application::SetDataFolder((std::filesystem::temp_directory_path() / "tallowen-bench-text").string());
    (void)folder;
    Engine::Reset();
    // Half the canvas's default reference size of 1080 by 1920 on both axes, so its scale comes
    // out as 0.5 and one canvas unit covers half a pixel.
    Screen::SetSize(540, 960);
    sdl::InstallTextLayout();
    return GameObject::CreateUI("Canvas")->AddComponent<Canvas>();
}

void BM_TextLayoutCached(benchmark::State& state) {
    Text* label = MakeLabel(MakeCanvas()->transform(), "Tap your half to pull!", 0);
    // Lays the label out before the count is taken, so a "layouts" counter above 0 means the loop
    // itself caused a layout.
    label->quads();
    uint64_t before = sdl::LayoutCount();
    for (auto _ : state) benchmark::DoNotOptimize(label->quads().data());
    state.counters["layouts"] = static_cast<double>(sdl::LayoutCount() - before);
}
BENCHMARK(BM_TextLayoutCached);

void BM_TextLayoutFresh(benchmark::State& state) {
    Text* label = MakeLabel(MakeCanvas()->transform(), "", 0);
    // The two texts differ in their last character only, so each pass has about the same amount of
    // work.
    const char* texts[2] = {"Tap your half to pull!", "Tap your half to pull?"};
    int i = 0;
    for (auto _ : state) {
        // The index flips 1, 0, 1, 0, so a pass never sets the text the pass before it used, and
        // kept quads can't answer for it.
        label->text = texts[i ^= 1];
        benchmark::DoNotOptimize(label->quads().data());
    }
}
BENCHMARK(BM_TextLayoutFresh)->Unit(benchmark::kMicrosecond);

void BM_DrawCachedLabels(benchmark::State& state) {
    Canvas* canvas = MakeCanvas();
    // Rows run from 800 down to 800 - 140 * 11 = -740. The step of 140 leaves 20 units between
    // labels 120 high.
    for (int i = 0; i < 12; ++i)
        MakeLabel(canvas->transform(), "Player two wins the round", 800.0f - 140.0f * i);
    sdl::InstallHeadlessRendering();
    // An untimed first frame takes the one-off glyph and texture work, keeping it out of both the
    // timing and the counters below.
    sdl::RenderHeadlessFrame();
    // Held by value, so the frames drawn afterwards don't change it and the differences below
    // cover exactly the timed loop.
    sdl::RenderStats before = sdl::HeadlessRenderer()->stats();
    for (auto _ : state) sdl::RenderHeadlessFrame();
    sdl::RenderStats after = sdl::HeadlessRenderer()->stats();
    state.counters["glyphs_rasterised"] =
        static_cast<double>(after.glyphsRasterised - before.glyphsRasterised);
    state.counters["textures_created"] = static_cast<double>(after.texturesCreated - before.texturesCreated);
}
BENCHMARK(BM_DrawCachedLabels)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Info lines go to stdout, where they would mix with the benchmark results.
    Debug::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Engine::Reset();
    sdl::ShutdownHeadlessRendering();
    return 0;
}
