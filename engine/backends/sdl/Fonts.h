#pragma once
// The shared DejaVu fonts, one per style and pixel size, read with FreeType. Internal to the backend.
// Their numbers are SDL_ttf's (the library the game's layouts were first made with): ascent, descent
// and line skip rounded up from the face's scaled metrics, glyph boxes from the hinted glyph's
// bitmap box, advances rounded up to whole pixels, glyph pictures as tall as the line.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui/Text.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace engine::sdl {

// A glyph's box in whole pixels from the pen on the baseline, y up.
struct GlyphBox {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
};

// A glyph's coverage (0..255), top row first, in a picture `width` x `height` that spans the line
// (the font's ascent above the baseline to its height below that) and the pen's advance, widened to
// whatever of the glyph reaches past them.
struct GlyphBitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;
};

class Font {
public:
    // nullptr with the reason when the file is not a font FreeType can read at that size.
    static std::unique_ptr<Font> Open(FT_LibraryRec_* library, const std::string& path, int pixelSize,
                                      std::string* why);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int ascent() const { return ascent_; }
    int descent() const { return descent_; }  // below the baseline: negative
    int height() const { return height_; }
    int lineSkip() const { return lineSkip_; }

    // False when the font cannot load that glyph. A character the font lacks gets its missing-glyph
    // box.
    bool Metrics(char32_t c, GlyphBox& out);
    // False when nothing can be drawn (the glyph cannot be loaded or has no width at all).
    bool Rasterise(char32_t c, GlyphBitmap& out);

private:
    explicit Font(FT_FaceRec_* face) : face_(face) {}
    // Loads the glyph into the face's slot; its box and advance (26.6) into `box` and `advance`.
    bool Load(char32_t c, GlyphBox& box, long& advance);

    FT_FaceRec_* face_;
    int ascent_ = 0, descent_ = 0, height_ = 0, lineSkip_ = 0;
    std::array<GlyphBox, 128> ascii_{};
    std::array<bool, 128> asciiKnown_{};
    std::unordered_map<char32_t, GlyphBox> others_;
};

// nullptr when the font file can't be opened (the reason is logged once). Sizes are clamped to
// what a screen can show.
Font* FontFor(FontStyle style, int pixelSize);
int ClampFontPixels(float size);
// Where the regular or bold face is read from.
std::string FontPath(FontStyle style);
// Opens any font file with the shared FreeType library (nullptr and the reason when it can't).
std::unique_ptr<Font> OpenFont(const std::string& path, int pixelSize, std::string* why);
// Closes every font and FreeType itself (shutdown).
void CloseFonts();

}  // namespace engine::sdl
