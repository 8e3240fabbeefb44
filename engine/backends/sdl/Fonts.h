#pragma once
// The shared SDL_ttf fonts, one per style and pixel size. Internal to the SDL backend.
#include <SDL_ttf.h>

#include <string>

#include "engine/ui/Text.h"

namespace engine::sdl {

// nullptr when the font file can't be opened (the reason is logged once). Sizes are clamped to
// what a screen can show.
TTF_Font* FontFor(FontStyle style, int pixelSize);
int ClampFontPixels(float size);
// Where the regular or bold face is read from.
std::string FontPath(FontStyle style);
// Closes every font and SDL_ttf itself (shutdown).
void CloseFonts();

}  // namespace engine::sdl
