/*
 * Renders the engine's screen into a memory surface and turns the result into a picture or a PNG.
 * The surface, its SDL renderer and the engine's Renderer live together in one Target held by
 * EngineContext, are made on first demand and are made again when the Screen size changes. A
 * screenshot passes through RenderToPicture, RenderHeadlessFrame and HeadlessRenderer in turn, and
 * a failure at any stage returns false with its reason.
 */
#include "engine/backends/sdl/SoftwareTarget.h"

#include <cstring>
#include <memory>

#include "engine/EngineContext.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/backends/sdl/SdlLibrary.h"
#include "engine/backends/sdl/TextLayout.h"

namespace engine::sdl {

namespace {
struct Target {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;
    ~Target() { Free(); }
    // The software renderer draws into the surface, so it is destroyed before the surface. The
    // pointers are cleared so that Free can be called again and the next request starts afresh.
    void Free() {
        renderer.reset();  // its textures belong to the SDL renderer: free them first
        if (sdl) Sdl().DestroyRenderer(sdl);
        if (surface) Sdl().FreeSurface(surface);
        sdl = nullptr;
        surface = nullptr;
    }
};
Target& T() {
    return EngineContext::State<Target>();
}
}  // namespace

// The returned pointer stays owned by the Target and is valid until the Screen size changes or
// ShutdownHeadlessRendering is called.
Renderer* HeadlessRenderer(std::string* error) {
    Target& t = T();
    int w = Screen::width(), h = Screen::height();
    if (w <= 0 || h <= 0) {
        if (error) *error = "the screen has no size";
        return nullptr;
    }
    // SDL is opened here, by the first picture a headless run needs, not at its start.
    std::string why;
    // An existing surface proves that SDL is loaded, so only the first picture asks.
    if (!t.surface && !LoadSdl(&why)) {
        if (error) *error = why;
        return nullptr;
    }
    if (t.surface && (t.surface->w != w || t.surface->h != h)) t.Free();
    if (!t.surface) {
        t.surface = Sdl().CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!t.surface) {
            if (error) *error = std::string("cannot make a drawing surface: ") + Sdl().GetError();
            return nullptr;
        }
        t.sdl = Sdl().CreateSoftwareRenderer(t.surface);
        if (!t.sdl) {
            if (error) *error = std::string("cannot make a software renderer: ") + Sdl().GetError();
            // Without this the surface would remain, and the next call would skip creation and
            // return a null renderer with no reason.
            t.Free();
            return nullptr;
        }
        t.renderer = std::make_unique<Renderer>(t.sdl);
    }
    return t.renderer.get();
}

bool RenderHeadlessFrame(std::string* error) {
    Renderer* r = HeadlessRenderer(error);
    if (!r) return false;
    r->DrawFrame();
    return true;
}

bool RenderToPicture(Picture& out, std::string* error) {
    if (!RenderHeadlessFrame(error)) return false;
    SDL_Surface* s = T().surface;
    out.width = s->w;
    out.height = s->h;
    out.rgba.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4);
    if (SDL_MUSTLOCK(s)) Sdl().LockSurface(s);
    // Source rows advance by the surface's pitch, which may include padding; the output rows are
    // packed at four bytes a pixel, in R, G, B, A byte order.
    Sdl().ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32,
                        out.rgba.data(), s->w * 4);
    if (SDL_MUSTLOCK(s)) Sdl().UnlockSurface(s);
    return true;
}

bool SaveScreenshot(const std::string& path, std::string* error) {
    Picture p;
    return RenderToPicture(p, error) && WritePng(path, p, error);
}

void InstallHeadlessRendering() {
    InstallTextLayout();
    HeadlessRunner::SetScreenshotHandler(
        [](const std::string& file, std::string* error) { return SaveScreenshot(file, error); });
}

void ShutdownHeadlessRendering() {
    T().Free();
}

}  // namespace engine::sdl
