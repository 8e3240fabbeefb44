#include "engine/backends/sdl/Fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <utility>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/EngineContext.h"

namespace engine::sdl {

namespace {
// 26.6 fixed point to whole pixels.
int Floor26(long v) {
    return static_cast<int>((v & -64) / 64);
}
int Ceil26(long v) {
    return Floor26(v + 63);
}

// This FreeType is built without its message table, so the errors a player can meet are named here.
std::string Describe(FT_Error e) {
    switch (e) {
        case FT_Err_Cannot_Open_Resource:
            return "cannot read the file";
        case FT_Err_Unknown_File_Format:
            return "not a font file";
        case FT_Err_Invalid_File_Format:
        case FT_Err_Invalid_Table:
        case FT_Err_Table_Missing:
            return "the font file is damaged";
        case FT_Err_Out_Of_Memory:
            return "out of memory";
        default:
            return fmt::format("FreeType error {:#x}", static_cast<unsigned>(e));
    }
}

struct FontCache {
    FT_Library library = nullptr;
    std::map<std::pair<int, int>, std::unique_ptr<Font>> fonts;
    bool warned[3] = {false, false, false};
    ~FontCache() { Close(); }
    void Close() {
        fonts.clear();  // faces before the library that made them
        if (library) FT_Done_FreeType(library);
        library = nullptr;
    }
    FT_Library Library() {
        if (!library) {
            FT_Error e = FT_Init_FreeType(&library);
            if (e) {
                library = nullptr;
                if (!warned[2]) Debug::LogError("Text: cannot start FreeType: " + Describe(e));
                warned[2] = true;
            }
        }
        return library;
    }
};
FontCache& Cache() {
    return EngineContext::State<FontCache>();
}
}  // namespace

std::unique_ptr<Font> Font::Open(FT_LibraryRec_* library, const std::string& path, int pixelSize,
                                 std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return nullptr;
    };
    if (!library) return fail("FreeType is not running");
    FT_Face face = nullptr;
    if (FT_Error e = FT_New_Face(library, path.c_str(), 0, &face)) return fail(Describe(e));
    std::unique_ptr<Font> font(new Font(face));
    if (!FT_IS_SCALABLE(face)) return fail("not an outline font");
    // Unicode, the full range if the font has such a table, else the basic plane.
    FT_CharMap chosen = nullptr;
    for (int i = 0; i < face->num_charmaps && !chosen; ++i)
        if (face->charmaps[i]->platform_id == 3 && face->charmaps[i]->encoding_id == 10)
            chosen = face->charmaps[i];
    for (int i = 0; i < face->num_charmaps && !chosen; ++i) {
        const FT_CharMap m = face->charmaps[i];
        if ((m->platform_id == 3 && (m->encoding_id == 1 || m->encoding_id == 0)) ||
            (m->platform_id == 2 && m->encoding_id == 1) || m->platform_id == 0)
            chosen = m;
    }
    if (chosen) FT_Set_Charmap(face, chosen);
    // Points at 72 dots an inch: the size is in pixels.
    if (FT_Error e = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixelSize) * 64, 0, 0))
        return fail("cannot be set to " + std::to_string(pixelSize) + " pixels: " + Describe(e));
    const FT_Fixed scale = face->size->metrics.y_scale;
    font->ascent_ = Ceil26(FT_MulFix(face->ascender, scale));
    font->descent_ = Ceil26(FT_MulFix(face->descender, scale));
    font->height_ = Ceil26(FT_MulFix(face->ascender - face->descender, scale));
    font->lineSkip_ = Ceil26(FT_MulFix(face->height, scale));
    return font;
}

Font::~Font() {
    FT_Done_Face(face_);
}

bool Font::Load(char32_t c, GlyphBox& box, long& advance) {
    // Hinted as FreeType does by default; a character the font lacks loads its missing glyph.
    if (FT_Load_Glyph(face_, FT_Get_Char_Index(face_, c), FT_LOAD_DEFAULT) != 0) return false;
    const FT_GlyphSlot slot = face_->glyph;
    // The box of the bitmap this glyph renders to, which FreeType works out on loading.
    int left = slot->bitmap_left, top = slot->bitmap_top;
    int width = static_cast<int>(slot->bitmap.width), rows = static_cast<int>(slot->bitmap.rows);
    if (left == 0 && top == 0 && width == 0 && rows == 0) {
        const FT_Glyph_Metrics& m = slot->metrics;
        left = Floor26(m.horiBearingX);
        width = Ceil26(m.horiBearingX + m.width) - left;
        top = Floor26(m.horiBearingY);
        rows = Ceil26(m.height);
    }
    box.minx = left;
    box.maxx = left + width;
    box.miny = top - rows;
    box.maxy = top;
    advance = slot->metrics.horiAdvance;
    box.advance = Ceil26(advance);
    return true;
}

bool Font::Metrics(char32_t c, GlyphBox& out) {
    if (c < ascii_.size() && asciiKnown_[c]) {
        out = ascii_[c];
        return true;
    }
    if (c >= ascii_.size()) {
        auto it = others_.find(c);
        if (it != others_.end()) {
            out = it->second;
            return true;
        }
    }
    long advance = 0;
    if (!Load(c, out, advance)) return false;
    if (c < ascii_.size()) {
        ascii_[c] = out;
        asciiKnown_[c] = true;
    } else if (others_.size() < 4096) {
        others_.emplace(c, out);
    }
    return true;
}

bool Font::Rasterise(char32_t c, GlyphBitmap& out) {
    GlyphBox box;
    long advance = 0;
    if (!Load(c, box, advance)) return false;
    // The picture: the pen's cell (advance by the line's height from the ascent), widened to the
    // glyph's box wherever it reaches outside.
    const int boxLeft = box.minx, boxTop = ascent_ - box.maxy;
    const int minx = std::min(0, boxLeft), maxx = std::max({0, box.maxx, Floor26(advance)});
    const int miny = std::min(0, boxTop), maxy = std::max(height_, boxTop + (box.maxy - box.miny));
    out.width = maxx - minx;
    out.height = maxy - miny;
    // A glyph many times its em square is a damaged outline, not something to allocate a picture for.
    const int most = 8 * static_cast<int>(face_->size->metrics.y_ppem) + 64;
    if (out.width <= 0 || out.height <= 0 || out.width > most || out.height > most) return false;
    out.coverage.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);

    const FT_GlyphSlot slot = face_->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = slot->bitmap;
    const int x0 = -minx + slot->bitmap_left, y0 = -miny + ascent_ - slot->bitmap_top;
    for (int y = 0; y < static_cast<int>(bm.rows); ++y) {
        const int ty = y0 + y;
        if (ty < 0 || ty >= out.height) continue;
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < static_cast<int>(bm.width); ++x) {
            const int tx = x0 + x;
            if (tx < 0 || tx >= out.width) continue;
            uint8_t v = 0;
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                v = row[x];
            else if (bm.pixel_mode == FT_PIXEL_MODE_MONO)  // an embedded one-bit bitmap
                v = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
            else
                return false;
            out.coverage[static_cast<size_t>(ty) * static_cast<size_t>(out.width) + static_cast<size_t>(tx)] =
                v;
        }
    }
    return true;
}

std::string FontPath(FontStyle style) {
    const char* file = style == FontStyle::Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    // Debian's fonts-dejavu-core first; a copy in the game's assets would do as well.
    for (std::string dir : {std::string("/usr/share/fonts/truetype/dejavu/"),
                            engine::Application::assetsFolder() + "/fonts/"}) {
        std::error_code ec;
        if (std::filesystem::exists(dir + file, ec)) return dir + file;
    }
    return std::string("/usr/share/fonts/truetype/dejavu/") + file;
}

int ClampFontPixels(float size) {
    if (!std::isfinite(size)) return 1;
    return static_cast<int>(std::clamp(std::lround(size), 1L, 1024L));
}

std::unique_ptr<Font> OpenFont(const std::string& path, int pixelSize, std::string* why) {
    return Font::Open(Cache().Library(), path, pixelSize, why);
}

Font* FontFor(FontStyle style, int pixelSize) {
    FontCache& c = Cache();
    auto key = std::make_pair(static_cast<int>(style), pixelSize);
    auto it = c.fonts.find(key);
    if (it != c.fonts.end()) return it->second.get();
    if (!c.Library()) return nullptr;
    std::string path = FontPath(style), why;
    std::unique_ptr<Font> font = Font::Open(c.library, path, pixelSize, &why);
    if (!font) {
        int w = style == FontStyle::Bold ? 1 : 0;
        if (!c.warned[w]) Debug::LogError("Text: cannot open font " + path + ": " + why);
        c.warned[w] = true;
    }
    // A font that cannot be opened is remembered too, so labels do not try the file again each time.
    return (c.fonts[key] = std::move(font)).get();
}

void CloseFonts() {
    Cache().Close();
}

}  // namespace engine::sdl
