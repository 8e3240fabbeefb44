#include "engine/backends/sdl/Fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/EngineContext.h"
#include "engine/backends/sdl/FontMetricsFile.h"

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

FontWork& Work() {
    static FontWork work;
    return work;
}

// The face at that pixel size with a Unicode char map; nullptr and the reason when it can't be.
FT_Face OpenFaceAt(FT_Library library, const std::string& path, int pixelSize, std::string* why) {
    auto fail = [&](const std::string& reason) -> FT_Face {
        if (why) *why = reason;
        return nullptr;
    };
    if (!library) return fail("FreeType is not running");
    FT_Face face = nullptr;
    if (FT_Error e = FT_New_Face(library, path.c_str(), 0, &face)) return fail(Describe(e));
    ++Work().facesOpened;
    std::unique_ptr<FT_FaceRec_, FT_Error (*)(FT_Face)> owned(face, FT_Done_Face);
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
    return owned.release();
}

struct LineNumbers {
    int ascent, descent, height, lineSkip;
    bool operator==(const LineNumbers&) const = default;
};
LineNumbers LinesOf(FT_Face face) {
    const FT_Fixed scale = face->size->metrics.y_scale;
    return {Ceil26(FT_MulFix(face->ascender, scale)), Ceil26(FT_MulFix(face->descender, scale)),
            Ceil26(FT_MulFix(face->ascender - face->descender, scale)),
            Ceil26(FT_MulFix(face->height, scale))};
}

bool KeepsLines(const KeptFace& f) {
    const int limit = FontNumberLimit(f.pixelSize);
    for (int v : {f.ascent, f.descent, f.height, f.lineSkip})
        if (v < -limit || v > limit) return false;
    return true;
}

// Writes the whole file or leaves the old one: a temporary file of this process's own, renamed over.
bool WriteWhole(const std::string& path, const std::string& bytes, std::string* why) {
    const std::string temp = fmt::format("{}.{}.tmp", path, ::getpid());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        *why = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const int err = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        *why = std::strerror(written && closed ? errno : err);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// The whole file, or nothing when it is missing, unreadable or larger than any file of ours.
std::optional<std::string> ReadSmallFile(const std::string& path, size_t most) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
        static_cast<uint64_t>(st.st_size) <= most) {
        // One byte more than the file had: a file still growing is read no further than the bound.
        std::string data(static_cast<size_t>(st.st_size) + 1, '\0');
        size_t n = 0;
        while (n < data.size()) {
            const ssize_t got = ::read(fd, data.data() + n, data.size() - n);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            n += static_cast<size_t>(got);
        }
        if (n == static_cast<size_t>(st.st_size)) {
            data.resize(n);
            bytes = std::move(data);
        }
    }
    ::close(fd);
    return bytes;
}

struct FontCache {
    FT_Library library = nullptr;
    std::map<std::pair<int, int>, std::unique_ptr<Font>> fonts;
    bool warnedLibrary = false;
    std::vector<std::string> warnedFiles;  // font files that could not be opened, told once each
    bool warnedWrite = false;  // once a run: a cache that cannot be written only costs measuring again
    // Each style's font file, looked at once.
    std::optional<FontFileId> files[2];
    bool filesLooked[2] = {false, false};
    // The numbers kept by earlier runs, read on the first font asked for (keptPath: where they were
    // read from and go back to; empty until then).
    std::string keptPath;
    KeptFonts kept;

    ~FontCache() { Close(); }
    void Close() {
        Keep();
        fonts.clear();  // faces before the library that made them
        if (library) FT_Done_FreeType(library);
        library = nullptr;
        keptPath.clear();
        kept = {};
        filesLooked[0] = filesLooked[1] = false;
    }
    FT_Library Library() {
        if (!library) {
            FT_Error e = FT_Init_FreeType(&library);
            if (e) {
                library = nullptr;
                if (!warnedLibrary) Debug::LogError("Text: cannot start FreeType: " + Describe(e));
                warnedLibrary = true;
            }
        }
        return library;
    }
    void CannotOpen(const std::string& path, const std::string& why) {
        if (std::find(warnedFiles.begin(), warnedFiles.end(), path) != warnedFiles.end()) return;
        warnedFiles.push_back(path);
        Debug::LogError("Text: cannot open font " + path + ": " + why);
    }
    const std::optional<FontFileId>& FileOf(FontStyle style) {
        const int w = style == FontStyle::Bold ? 1 : 0;
        if (!filesLooked[w]) files[w] = IdentifyFontFile(FontPath(style));
        filesLooked[w] = true;
        return files[w];
    }
    void ReadKept() {
        if (!keptPath.empty()) return;
        keptPath = KeptFontsPath();
        // Missing, unreadable, damaged or measured by another FreeType: nothing kept, and the file is
        // written anew when this run closes its fonts.
        std::optional<std::string> bytes = ReadSmallFile(keptPath, kMaxKeptFontsBytes);
        std::optional<KeptFonts> parsed = bytes ? ParseKeptFonts(*bytes) : std::nullopt;
        if (parsed && parsed->engine == FreeTypeIdentity()) kept = std::move(*parsed);
    }
    const KeptFace* FindKept(const FontFileId& file, int pixelSize) const {
        for (const KeptFace& f : kept.faces)
            if (f.pixelSize == pixelSize && f.file == file) return &f;
        return nullptr;
    }
    // Writes the kept numbers back when this run measured anything new: the fonts in use first,
    // then what earlier runs kept for other files and sizes, as far as the file's bounds allow.
    void Keep() {
        if (keptPath.empty()) return;
        bool learnt = false;
        for (const auto& [key, font] : fonts) learnt = learnt || (font && font->learnt());
        if (!learnt) return;
        KeptFonts out;
        out.engine = FreeTypeIdentity();
        for (const auto& [key, font] : fonts) {
            if (!font || out.faces.size() >= kMaxKeptFaces) continue;
            const std::optional<FontFileId>& file =
                files[key.first == static_cast<int>(FontStyle::Bold) ? 1 : 0];
            if (!file) continue;
            KeptFace f;
            font->Keep(f);
            f.file = *file;
            if (KeepsLines(f)) out.faces.push_back(std::move(f));
        }
        const size_t inUse = out.faces.size();
        for (KeptFace& f : kept.faces) {
            if (out.faces.size() >= kMaxKeptFaces) break;
            bool replaced = false;
            for (size_t i = 0; i < inUse && !replaced; ++i)
                replaced = out.faces[i].pixelSize == f.pixelSize && out.faces[i].file.path == f.file.path;
            if (!replaced) out.faces.push_back(std::move(f));
        }
        std::string bytes = SerializeKeptFonts(out);
        while (bytes.size() > kMaxKeptFontsBytes && out.faces.size() > inUse) {
            out.faces.resize(inUse);
            bytes = SerializeKeptFonts(out);
        }
        // A data folder without its cache folder keeps no files at all (it is being removed, say).
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::path(keptPath).parent_path();
        if (bytes.size() > kMaxKeptFontsBytes || !std::filesystem::is_directory(folder, ec)) return;
        std::string why;
        if (!WriteWhole(keptPath, bytes, &why) && !warnedWrite) {
            warnedWrite = true;
            Debug::LogWarning("Text: cannot keep the font numbers in " + keptPath + ": " + why);
        }
    }
};
FontCache& Cache() {
    return EngineContext::State<FontCache>();
}
}  // namespace

std::unique_ptr<Font> Font::Open(FT_LibraryRec_* library, const std::string& path, int pixelSize,
                                 std::string* why) {
    FT_Face face = OpenFaceAt(library, path, pixelSize, why);
    if (!face) return nullptr;
    std::unique_ptr<Font> font(new Font(face, path, pixelSize));
    const LineNumbers lines = LinesOf(face);
    font->ascent_ = lines.ascent;
    font->descent_ = lines.descent;
    font->height_ = lines.height;
    font->lineSkip_ = lines.lineSkip;
    font->learnt_ = true;
    return font;
}

std::unique_ptr<Font> Font::FromKept(const KeptFace& kept) {
    std::unique_ptr<Font> font(new Font(nullptr, kept.file.path, kept.pixelSize));
    font->ascent_ = kept.ascent;
    font->descent_ = kept.descent;
    font->height_ = kept.height;
    font->lineSkip_ = kept.lineSkip;
    for (const auto& [c, box] : kept.glyphs) font->Remember(c, box);
    font->learnt_ = false;
    return font;
}

bool Font::OpenFace() {
    if (face_) return true;
    if (faceFailed_) return false;
    std::string why;
    face_ = OpenFaceAt(Cache().Library(), path_, pixelSize_, &why);
    if (!face_) {
        faceFailed_ = true;
        Cache().CannotOpen(path_, why);
        return false;
    }
    // The kept line numbers came from this very file; should FreeType say otherwise, it is right.
    const LineNumbers lines = LinesOf(face_);
    if (!(lines == LineNumbers{ascent_, descent_, height_, lineSkip_})) {
        ascent_ = lines.ascent;
        descent_ = lines.descent;
        height_ = lines.height;
        lineSkip_ = lines.lineSkip;
        learnt_ = true;
    }
    return true;
}

void Font::Keep(KeptFace& out) const {
    out.pixelSize = pixelSize_;
    out.ascent = ascent_;
    out.descent = descent_;
    out.height = height_;
    out.lineSkip = lineSkip_;
    out.glyphs.clear();
    for (char32_t c = 0; c < ascii_.size(); ++c)
        if (asciiKnown_[c]) out.glyphs.emplace_back(c, ascii_[c]);
    const size_t ascii = out.glyphs.size();
    for (const auto& entry : others_) out.glyphs.push_back(entry);
    std::sort(out.glyphs.begin() + static_cast<ptrdiff_t>(ascii), out.glyphs.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Numbers a damaged outline gave are measured again each run rather than kept.
    std::erase_if(out.glyphs, [&](const auto& g) { return !PlausibleBox(g.second, pixelSize_); });
}

Font::~Font() {
    if (face_) FT_Done_Face(face_);
}

bool Font::Load(char32_t c, GlyphBox& box, long& advance) {
    if (!OpenFace()) return false;
    // Hinted as FreeType does by default; a character the font lacks loads its missing glyph.
    ++Work().glyphsLoaded;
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

const GlyphBox* Font::Known(char32_t c) const {
    if (c < ascii_.size()) return asciiKnown_[c] ? &ascii_[c] : nullptr;
    auto it = others_.find(c);
    return it != others_.end() ? &it->second : nullptr;
}

void Font::Remember(char32_t c, const GlyphBox& box) {
    if (c < ascii_.size()) {
        ascii_[c] = box;
        asciiKnown_[c] = true;
    } else if (others_.size() < 4096 || others_.count(c)) {
        others_[c] = box;
    }
}

bool Font::Metrics(char32_t c, GlyphBox& out) {
    if (const GlyphBox* known = Known(c)) {
        out = *known;
        return true;
    }
    long advance = 0;
    if (!Load(c, out, advance)) return false;
    Remember(c, out);
    learnt_ = true;
    return true;
}

bool Font::Rasterise(char32_t c, GlyphBitmap& out) {
    GlyphBox box;
    long advance = 0;
    if (!Load(c, box, advance)) return false;
    // The glyph is loaded anyway: its box is remembered, and corrects a kept one that differs.
    const GlyphBox* known = Known(c);
    if (!known || !(*known == box)) {
        Remember(c, box);
        learnt_ = true;
    }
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
    c.ReadKept();
    if (const std::optional<FontFileId>& file = c.FileOf(style))
        if (const KeptFace* kept = c.FindKept(*file, pixelSize))
            return (c.fonts[key] = Font::FromKept(*kept)).get();
    if (!c.Library()) return nullptr;
    std::string path = FontPath(style), why;
    std::unique_ptr<Font> font = Font::Open(c.library, path, pixelSize, &why);
    if (!font) c.CannotOpen(path, why);
    // A font that cannot be opened is remembered too, so labels do not try the file again each time.
    return (c.fonts[key] = std::move(font)).get();
}

void CloseFonts() {
    Cache().Close();
}

FontWork FontWorkDone() {
    return Work();
}

std::string KeptFontsPath() {
    return Application::temporaryCachePath() + "/fonts.metrics";
}

}  // namespace engine::sdl
