#pragma once
// The desktop way to run the game: a resizable window (portrait by default), the real clock, frames
// paced by vsync, the mouse or a touch as the pointer, keys, sound through SDL_mixer.
#include <string>

#include "engine/backends/sdl/SoftwareTarget.h"

namespace engine::sdl {

// Opens a width x height window, loads `scene` and runs until the window is closed or the game quits.
// `scriptFile` (optional) is played against the real frames first, in the headless runner's script
// language; `screenshot` (optional) receives the last frame as a PNG. Returns the exit code: 0, 1 when
// no display is available or an expectation failed, 2 for an unreadable or malformed script.
int RunWindowed(const std::string& scene, int width, int height, const std::string& scriptFile,
                const std::string& screenshot);

}  // namespace engine::sdl
