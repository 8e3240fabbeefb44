#include "engine/backends/sdl/FontMetricsFile.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fmt/format.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace engine::sdl {

namespace {
// "TLWFONTM", then the layout's version: raise it when the layout or the way Font measures a glyph
// changes, and every kept file is measured again.
constexpr char kMagic[8] = {'T', 'L', 'W', 'F', 'O', 'N', 'T', 'M'};
constexpr uint32_t kLayoutVersion = 1;

}  // namespace

// A quick 64-bit checksum over whole words: it is there to catch a cut or scribbled file, not a
// forger (whoever can write the data folder can write the game's preferences too).
uint64_t KeptFontsChecksum(std::string_view bytes) {
    uint64_t h = 0x6A09E667F3BCC908ull ^ bytes.size();
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    uint64_t tail = 0;
    if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    h = (h ^ tail) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 32);
}

namespace {

// Little-endian whatever the machine, so a copied data folder is read or refused, never misread.
struct Writer {
    std::string out;
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
    }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) out += static_cast<char>(v >> (8 * i));
    }
    void I32(int v) { U32(static_cast<uint32_t>(v)); }
    void Text(const std::string& s) {
        U32(static_cast<uint32_t>(s.size()));
        out += s;
    }
};

struct Reader {
    std::string_view in;
    size_t at = 0;
    bool ok = true;
    bool Take(size_t n, const char*& p) {
        if (!ok || in.size() - at < n) return ok = false;
        p = in.data() + at;
        at += n;
        return true;
    }
    uint64_t Bytes(int n) {
        const char* p = nullptr;
        if (!Take(static_cast<size_t>(n), p)) return 0;
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        return v;
    }
    uint32_t U32() { return static_cast<uint32_t>(Bytes(4)); }
    uint64_t U64() { return Bytes(8); }
    int I32() { return static_cast<int>(static_cast<int32_t>(U32())); }
    // A count no larger than `most`.
    size_t Count(size_t most) {
        uint32_t n = U32();
        if (n > most) ok = false;
        return ok ? n : 0;
    }
    std::string Text(size_t most) {
        size_t n = Count(most);
        const char* p = nullptr;
        if (!Take(n, p)) return {};
        return std::string(p, n);
    }
};

bool Within(int v, int limit) {
    return v >= -limit && v <= limit;
}
}  // namespace

std::optional<FontFileId> IdentifyFontFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    FontFileId id;
    id.path = path;
    id.size = static_cast<uint64_t>(st.st_size);
    id.time = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.node = static_cast<uint64_t>(st.st_ino);
    return id;
}

const std::string& FreeTypeIdentity() {
    // Never destroyed: the fonts are written back during the exit's teardown, which may come after
    // this function's statics are gone (a destroyed text there made every later run miss the file).
    static const std::string& identity = *new std::string([] {
        // The shared library FreeType runs from (an upgrade replaces the file); built into the
        // program instead, the program itself.
        std::string library;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* found) {
                if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libfreetype")) return 0;
                *static_cast<std::string*>(found) = info->dlpi_name;
                return 1;
            },
            &library);
        if (library.empty()) library = "/proc/self/exe";
        std::optional<FontFileId> file = IdentifyFontFile(library);
        // FreeType reads its hinting settings (the TrueType interpreter, say) from the environment.
        const char* properties = std::getenv("FREETYPE_PROPERTIES");
        return fmt::format("FreeType {}.{}.{} {} {} {} {}; properties {}; load {:#x}", FREETYPE_MAJOR,
                           FREETYPE_MINOR, FREETYPE_PATCH, library, file ? file->size : 0,
                           file ? file->time : 0, file ? file->node : 0, properties ? properties : "-",
                           static_cast<unsigned>(FT_LOAD_DEFAULT));
    }());
    return identity;
}

int FontNumberLimit(int pixelSize) {
    return 8 * pixelSize + 64;
}

bool PlausibleBox(const GlyphBox& b, int pixelSize) {
    const int limit = FontNumberLimit(pixelSize);
    return Within(b.minx, limit) && Within(b.maxx, limit) && Within(b.miny, limit) && Within(b.maxy, limit) &&
           Within(b.advance, limit) && b.minx <= b.maxx && b.miny <= b.maxy;
}

std::string SerializeKeptFonts(const KeptFonts& fonts) {
    Writer w;
    w.out.append(kMagic, sizeof kMagic);
    w.U32(kLayoutVersion);
    w.Text(fonts.engine);
    w.U32(static_cast<uint32_t>(fonts.faces.size()));
    for (const KeptFace& f : fonts.faces) {
        w.Text(f.file.path);
        w.U64(f.file.size);
        w.U64(static_cast<uint64_t>(f.file.time));
        w.U64(f.file.node);
        for (int v : {f.pixelSize, f.ascent, f.descent, f.height, f.lineSkip}) w.I32(v);
        w.U32(static_cast<uint32_t>(f.glyphs.size()));
        for (const auto& [c, b] : f.glyphs) {
            w.U32(static_cast<uint32_t>(c));
            for (int v : {b.minx, b.maxx, b.miny, b.maxy, b.advance}) w.I32(v);
        }
    }
    w.U64(KeptFontsChecksum(w.out));
    return std::move(w.out);
}

std::optional<KeptFonts> ParseKeptFonts(std::string_view bytes) {
    if (bytes.size() < sizeof kMagic + 8 || bytes.size() > kMaxKeptFontsBytes) return std::nullopt;
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    Reader sum{bytes, body.size()};
    if (sum.U64() != KeptFontsChecksum(body)) return std::nullopt;

    Reader r{body, sizeof kMagic};
    if (r.U32() != kLayoutVersion) return std::nullopt;
    KeptFonts fonts;
    fonts.engine = r.Text(kMaxKeptText);
    const size_t faces = r.Count(kMaxKeptFaces);
    for (size_t i = 0; i < faces && r.ok; ++i) {
        KeptFace f;
        f.file.path = r.Text(kMaxKeptText);
        f.file.size = r.U64();
        f.file.time = static_cast<int64_t>(r.U64());
        f.file.node = r.U64();
        f.pixelSize = r.I32();
        f.ascent = r.I32();
        f.descent = r.I32();
        f.height = r.I32();
        f.lineSkip = r.I32();
        if (!r.ok || f.file.path.empty() || f.pixelSize < 1 || f.pixelSize > 1024) return std::nullopt;
        const int limit = FontNumberLimit(f.pixelSize);
        for (int v : {f.ascent, f.descent, f.height, f.lineSkip})
            if (!Within(v, limit)) return std::nullopt;
        const size_t glyphs = r.Count(kMaxKeptGlyphs);
        // Each glyph is 24 bytes: a count the rest of the file cannot hold is refused before any
        // memory is set aside for it.
        if (!r.ok || glyphs > (body.size() - r.at) / 24) return std::nullopt;
        f.glyphs.reserve(glyphs);
        for (size_t g = 0; g < glyphs; ++g) {
            const uint32_t c = r.U32();
            GlyphBox b;
            b.minx = r.I32();
            b.maxx = r.I32();
            b.miny = r.I32();
            b.maxy = r.I32();
            b.advance = r.I32();
            if (!r.ok || c > 0x10FFFF || (!f.glyphs.empty() && c <= f.glyphs.back().first) ||
                !PlausibleBox(b, f.pixelSize))
                return std::nullopt;
            f.glyphs.emplace_back(static_cast<char32_t>(c), b);
        }
        fonts.faces.push_back(std::move(f));
    }
    if (!r.ok || r.at != body.size()) return std::nullopt;
    return fonts;
}

}  // namespace engine::sdl
