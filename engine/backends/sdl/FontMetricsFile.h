#pragma once
// The numbers FreeType gave for the fonts (line metrics and glyph boxes at each pixel size), kept in
// the data folder between runs. Loading a glyph at a new pixel size runs the font's hinting programs,
// which costs a headless run more than all its text layout otherwise; a run that only lays text out
// reads the numbers back and never opens the font. Internal to the backend.
//
// The file is a cache: every entry names the font file it was measured from (path, size, time,
// node) and the whole file names the FreeType that measured it, so nothing is ever served for
// another font or another FreeType. Its bytes are checked as foreign input: a file that is cut,
// damaged, too large or holds numbers no font could give is refused whole, and made again.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/backends/sdl/Fonts.h"

namespace engine::sdl {

// Which font file, as found on disk: a file replaced or edited differs in one of these.
struct FontFileId {
    std::string path;
    uint64_t size = 0;
    int64_t time = 0;  // modification time, nanoseconds
    uint64_t node = 0;
    bool operator==(const FontFileId&) const = default;
};

// The file's identity; nullopt when it cannot be looked at (missing, unreadable folder).
std::optional<FontFileId> IdentifyFontFile(const std::string& path);

// One font file at one pixel size.
struct KeptFace {
    FontFileId file;
    int pixelSize = 0;
    int ascent = 0, descent = 0, height = 0, lineSkip = 0;
    std::vector<std::pair<char32_t, GlyphBox>> glyphs;  // ascending code points
};

struct KeptFonts {
    std::string engine;  // the FreeType that measured them (see FreeTypeIdentity)
    std::vector<KeptFace> faces;
};

// The FreeType this process runs, as far as it can change the numbers: its version, the library
// file it was loaded from, its settings from the environment, and how we load glyphs.
const std::string& FreeTypeIdentity();

// The largest number a box or line metric can be at a pixel size; a glyph many times its em square
// is a damaged outline.
int FontNumberLimit(int pixelSize);

// Whether these are numbers FreeType gives for a glyph at that size (anything else is not kept).
bool PlausibleBox(const GlyphBox& box, int pixelSize);

// The bytes of a kept-fonts file, and back. Parsing refuses (nullopt) anything that is not whole
// and well-formed: the wrong header, a count or length past its bound, a number out of range,
// glyphs out of order, bytes after the end, a checksum that does not match.
std::string SerializeKeptFonts(const KeptFonts& fonts);
std::optional<KeptFonts> ParseKeptFonts(std::string_view bytes);
// The checksum that ends the file, of every byte before it.
uint64_t KeptFontsChecksum(std::string_view bytes);

// Bounds on the file: what a real game's text ever needs, many times over.
constexpr size_t kMaxKeptFontsBytes = 2u << 20;
constexpr size_t kMaxKeptFaces = 64;
constexpr size_t kMaxKeptGlyphs = 128 + 4096;  // a font's ASCII table and its other characters
constexpr size_t kMaxKeptText = 4096;          // a path or the engine's identity

}  // namespace engine::sdl
