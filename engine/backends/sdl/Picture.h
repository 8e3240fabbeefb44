#pragma once
// A frame read back from a renderer, and PNG files of it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine::sdl {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // row 0 at the top, as in image files

    // The pixel at a screen position as the engine counts it (origin bottom-left, y up); clear outside.
    Color AtScreen(int x, int y) const;
};

// Writes an 8-bit RGBA PNG with every pixel opaque (a frame has nothing behind it). On failure no partial
// file is left behind and the reason is in `error`.
bool WritePng(const std::string& path, const Picture& picture, std::string* error);

}  // namespace engine::sdl
