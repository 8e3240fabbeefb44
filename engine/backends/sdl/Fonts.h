#pragma once
// The shared DejaVu fonts, one per style and pixel size, read with FreeType. Internal to the backend.
// Their numbers are SDL_ttf's (the library the game's layouts were first made with): ascent, descent
// and line skip rounded up from the face's scaled metrics, glyph boxes from the hinted glyph's
// bitmap box, advances rounded up to whole pixels, glyph pictures as tall as the line.
//
// The fonts FontFor hands out answer from the numbers kept in the data folder (FontMetricsFile.h)
// where those were measured from the same font file by the same FreeType: such a font opens its face
// only when it must draw a glyph or measure one the kept numbers lack, so a headless run that never
// draws never opens the font file at all.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ui/Text.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace engine::sdl {

struct KeptFace;

// A glyph's box in whole pixels from the pen on the baseline, y up.
struct GlyphBox {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    bool operator==(const GlyphBox&) const = default;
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
    // A font answering from kept numbers; its face is opened from the kept file's path when needed.
    static std::unique_ptr<Font> FromKept(const KeptFace& kept);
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

    // What the font knows, to keep: its line numbers and every glyph box measured so far. `learnt`:
    // whether FreeType told it anything the kept numbers it was made from lacked.
    void Keep(KeptFace& out) const;
    bool learnt() const { return learnt_; }
    bool faceOpen() const { return face_ != nullptr; }

private:
    Font(FT_FaceRec_* face, std::string path, int pixelSize)
        : face_(face), path_(std::move(path)), pixelSize_(pixelSize) {}
    // Opens the face of a font made from kept numbers (once; false and logged when it can't).
    bool OpenFace();
    // Loads the glyph into the face's slot; its box and advance (26.6) into `box` and `advance`.
    bool Load(char32_t c, GlyphBox& box, long& advance);
    const GlyphBox* Known(char32_t c) const;
    void Remember(char32_t c, const GlyphBox& box);

    FT_FaceRec_* face_;
    std::string path_;
    int pixelSize_;
    bool faceFailed_ = false, learnt_ = false;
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
// Opens any font file with the shared FreeType library (nullptr and the reason when it can't). The
// font is FreeType's own, never kept numbers, and must go before CloseFonts ends the library.
std::unique_ptr<Font> OpenFont(const std::string& path, int pixelSize, std::string* why);
// Closes every font and FreeType itself (shutdown), first keeping what FreeType told them in the
// data folder's cache for the next run. Leaving the engine context does the same.
void CloseFonts();

// How much FreeType work the fonts have done since start: faces opened and glyphs loaded.
struct FontWork {
    uint64_t facesOpened = 0, glyphsLoaded = 0;
};
FontWork FontWorkDone();
// Where FontFor's fonts keep their numbers between runs: "fonts.metrics" in the data folder's cache.
std::string KeptFontsPath();

}  // namespace engine::sdl
