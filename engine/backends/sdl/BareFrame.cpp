/*
 * Draws one fixed picture with SDL's software renderer into a surface in memory and times it.
 * Milliseconds builds a BareFrame, checks ok, draws some untimed frames, then times batches and
 * remembers the result by size.
 */
#include "engine/backends/sdl/BareFrame.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>
#include <vector>

#include "engine/backends/sdl/SdlLibrary.h"

namespace engine::sdl {

struct BareFrame::Impl {
    int width = 0, height = 0;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

BareFrame::BareFrame(int width, int height) : impl_(std::make_unique<Impl>()) {
    impl_->width = width;
    impl_->height = height;
    // Leaves both pointers null, which ok, Draw and the destructor all allow for.
    if (!LoadSdl()) return;
    impl_->surface = Sdl().CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (impl_->surface) impl_->renderer = Sdl().CreateSoftwareRenderer(impl_->surface);
}

BareFrame::~BareFrame() {
    // The renderer goes first because it draws into the surface.
    if (impl_->renderer) Sdl().DestroyRenderer(impl_->renderer);
    if (impl_->surface) Sdl().FreeSurface(impl_->surface);
}

bool BareFrame::ok() const {
    return impl_->renderer != nullptr;
}

void BareFrame::Draw() {
    SDL_Renderer* r = impl_->renderer;
    if (!r) return;
    int w = impl_->width, h = impl_->height;
    Sdl().SetRenderDrawColor(r, 20, 30, 40, 255);
    Sdl().RenderClear(r);
    Sdl().SetRenderDrawColor(r, 200, 60, 40, 255);
    for (int i = 0; i < 4; ++i) {
        // At 800 by 600 the bars start at x = 100, 233, 366 and 500, each 100 wide and 300 high,
        // so they never overlap.
        SDL_Rect rect{w / 8 + i * w / 6, h / 4, w / 8, h / 2};
        Sdl().RenderFillRect(r, &rect);
    }
    Sdl().RenderPresent(r);
}

double BareFrame::Milliseconds(int width, int height) {
    static std::map<std::pair<int, int>, double> measured;
    auto key = std::make_pair(width, height);
    if (auto it = measured.find(key); it != measured.end()) return it->second;
    BareFrame frame(width, height);
    // The 0 is stored as well, so a size that failed is not tried again.
    if (!frame.ok()) return measured[key] = 0;
    // Untimed frames, so first-use costs stay out of the figures.
    for (int i = 0; i < 20; ++i) frame.Draw();
    // The median of several runs, so one busy moment on a shared machine does not move the floor.
    std::vector<double> runs;
    for (int run = 0; run < 9; ++run) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 50; ++i) frame.Draw();
        runs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 50);
    }
    std::sort(runs.begin(), runs.end());
    // Element 4 of the nine sorted runs, each an average over 50 frames.
    return measured[key] = runs[runs.size() / 2];
}

}  // namespace engine::sdl
