#pragma once
// Draws the UI of every enabled canvas onto an SDL_Renderer: canvases by sorting order (ties in the
// order they were enabled), each tree in hierarchy order, parents under their children. Images with
// their shapes, fills and textures, raw images, text labels (the edited quads when an effect edited
// them), line renderers; canvas groups fade their subtree. World positions of UI are screen pixels
// with y up; the target's pixels have y down, so every point is flipped on the way.
#include <cstdint>
#include <memory>

#include "engine/Math.h"

struct SDL_Renderer;

namespace engine {
class RectTransform;
}

namespace engine::sdl {

struct RenderStats {
    uint64_t frames = 0;
    uint64_t glyphsRasterised = 0;  // glyph bitmaps rasterised (each one once per size)
    uint64_t texturesCreated = 0;   // SDL textures made: glyph pages and uploaded pictures
    uint64_t textureUploads = 0;    // pictures sent again because they changed
    uint64_t trianglesDrawn = 0;    // in the last frame
};

// A rectangle in the target's pixels: left and top edges, y growing downwards.
struct PixelRect {
    float left = 0, top = 0, width = 0, height = 0;
};

class Renderer {
public:
    // Draws onto `target`, which stays the caller's. Textures made here die with the Renderer.
    explicit Renderer(SDL_Renderer* target);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears to `background` and draws every canvas. Does not present.
    void DrawFrame(Color background = Color::Black());
    const RenderStats& stats() const;

    // The target's pixel height (what y is flipped against).
    int targetHeight() const;
    // A world point (screen pixels, y up) in the target's pixels (y down).
    Vector2 ToTarget(Vector3 world) const;
    // The bounds of a UI rectangle on the target, as it would be drawn now.
    PixelRect ScreenRect(const RectTransform& rt) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::sdl
