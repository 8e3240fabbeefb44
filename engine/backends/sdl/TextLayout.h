#pragma once
// Labels laid out with the DejaVu fonts through FreeType: one quad per character (blanks too, marked
// invisible, so character positions match the text), in the label's local space. Needs no window.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/Text.h"

namespace engine::sdl {

// Installs LayoutLabel as the engine's text layout. Safe to call again.
void InstallTextLayout();

// Lays `label` out in `rect` (its own rectangle): lines wrap at blanks when the label wraps, and the
// block is aligned as the label says. A quad spans the glyph's cell: its advance (widened to any
// overhang) by the font's ascent to descent. Empty when no font can be loaded.
std::vector<CharQuad> LayoutLabel(const Text& label, Rect rect);

// How many times a label has been laid out since start (a cached label costs none).
uint64_t LayoutCount();

// The UTF-8 text as code points; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(const std::string& text);

}  // namespace engine::sdl
