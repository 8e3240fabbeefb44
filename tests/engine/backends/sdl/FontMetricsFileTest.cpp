// The kept font numbers' file: read back exactly as written, and anything cut, scribbled on or out
// of bounds refused whole (the file comes from disk, so it is foreign input).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/backends/sdl/FontMetricsFile.h"

namespace engine::sdl {
namespace {

namespace fs = std::filesystem;

// The numbers are picked to strain the format: negative values, a time that needs 64 bits, a glyph
// with an empty box, and code points outside ASCII and above 0xFFFF. Glyphs are listed in rising
// order of code point, which the parser demands.
KeptFonts Sample() {
    KeptFonts fonts;
    fonts.engine = "FreeType 2.12.1 /lib/libfreetype.so.6 1 2 3; properties -; load 0";
    KeptFace regular;
    regular.file = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 757076, 1674000000123456789, 42};
    regular.pixelSize = 20;
    regular.ascent = 19;
    regular.descent = -5;
    regular.height = 24;
    regular.lineSkip = 24;
    regular.glyphs = {{U' ', {0, 0, 0, 0, 7}},
                      {U'A', {0, 14, 0, 15, 14}},
                      {U'g', {1, 11, -5, 11, 13}},
                      {U'é', {1, 11, 0, 16, 13}},
                      {U'\U0001F600', {1, 12, 0, 15, 13}}};
    KeptFace bold = regular;
    bold.file.path = "/fonts/DejaVuSans-Bold.ttf";
    bold.pixelSize = 128;
    bold.ascent = 119;
    // The two faces hold different numbers of glyphs, 5 and 2, so a reader that loses the boundary
    // between faces cannot pass by luck.
    bold.glyphs.resize(2);
    fonts.faces = {regular, bold};
    return fonts;
}

// Compares field by field. A field added to KeptFace or GlyphBox has to be added here as well, or
// the round trip test will not notice when it is lost.
bool Same(const KeptFonts& a, const KeptFonts& b) {
    if (a.engine != b.engine || a.faces.size() != b.faces.size()) return false;
    for (size_t i = 0; i < a.faces.size(); ++i) {
        const KeptFace &x = a.faces[i], &y = b.faces[i];
        if (!(x.file == y.file) || x.pixelSize != y.pixelSize || x.ascent != y.ascent ||
            x.descent != y.descent || x.height != y.height || x.lineSkip != y.lineSkip ||
            x.glyphs.size() != y.glyphs.size())
            return false;
        for (size_t g = 0; g < x.glyphs.size(); ++g) {
            const GlyphBox &p = x.glyphs[g].second, &q = y.glyphs[g].second;
            if (x.glyphs[g].first != y.glyphs[g].first || p.minx != q.minx || p.maxx != q.maxx ||
                p.miny != q.miny || p.maxy != q.maxy || p.advance != q.advance)
                return false;
        }
    }
    return true;
}

TEST(KeptFontsFile, ReadsBackWhatWasWritten) {
    const KeptFonts sample = Sample();
    std::optional<KeptFonts> back = ParseKeptFonts(SerializeKeptFonts(sample));
    ASSERT_TRUE(back);
    EXPECT_TRUE(Same(*back, sample));

    // A record without faces is valid, and must be told apart from a refused file, which gives no
    // value at all.
    KeptFonts empty;
    back = ParseKeptFonts(SerializeKeptFonts(empty));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->faces.empty());
}

TEST(KeptFontsFile, EveryCutAndEveryChangedByteIsRefused) {
    const std::string bytes = SerializeKeptFonts(Sample());
    // Tries every proper prefix, from no bytes at all to all but the last one.
    for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(ParseKeptFonts(bytes.substr(0, n))) << n;
    EXPECT_FALSE(ParseKeptFonts(bytes + '\0'));
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::string changed = bytes;
        // Flipping one bit guarantees that the byte differs from the original, whatever its value
        // was.
        changed[i] = static_cast<char>(changed[i] ^ 0x10);
        EXPECT_FALSE(ParseKeptFonts(changed)) << "byte " << i;
    }
    EXPECT_FALSE(ParseKeptFonts(std::string(kMaxKeptFontsBytes + 1, '\0')));
}

// Files whose checksum is right but whose numbers no run of ours writes: refused, and never sized
// from (a count past what the file holds must not allocate).
TEST(KeptFontsFile, WellFormedFilesWithImpossibleNumbersAreRefused) {
    // Each case spoils one thing in a new sample, and the serializer writes it as given with a
    // matching checksum, so only the checks on the numbers can refuse it. Some miss narrowly: minx
    // 15 against a maxx of 14, or 0x110000, one past the last Unicode code point. The ascent tried
    // is 20 * 8 + 65 = 225 for a 20 pixel face.
    struct Case {
        const char* what;
        std::function<void(KeptFonts&)> change;
    } cases[] = {
        {"no pixel size", [](KeptFonts& f) { f.faces[0].pixelSize = 0; }},
        {"a pixel size past the largest", [](KeptFonts& f) { f.faces[0].pixelSize = 1025; }},
        {"an ascent many times the em", [](KeptFonts& f) { f.faces[0].ascent = 20 * 8 + 65; }},
        {"a line skip many times the em", [](KeptFonts& f) { f.faces[0].lineSkip = -100000; }},
        {"a box many times the em", [](KeptFonts& f) { f.faces[0].glyphs[1].second.maxx = 1 << 30; }},
        {"a box inside out", [](KeptFonts& f) { f.faces[0].glyphs[1].second.minx = 15; }},
        {"a code point past Unicode", [](KeptFonts& f) { f.faces[0].glyphs.back().first = 0x110000; }},
        {"glyphs out of order", [](KeptFonts& f) { std::swap(f.faces[0].glyphs[0], f.faces[0].glyphs[1]); }},
        {"a glyph twice", [](KeptFonts& f) { f.faces[0].glyphs[1].first = f.faces[0].glyphs[0].first; }},
        {"no path", [](KeptFonts& f) { f.faces[0].file.path.clear(); }},
        {"a path past the longest", [](KeptFonts& f) { f.faces[0].file.path.assign(kMaxKeptText + 1, 'a'); }},
        {"too many faces", [](KeptFonts& f) { f.faces.resize(kMaxKeptFaces + 1, f.faces[0]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeptFonts fonts = Sample();
        c.change(fonts);
        EXPECT_FALSE(ParseKeptFonts(SerializeKeptFonts(fonts)));
    }

    // The first face's glyph count, 2^31, with the checksum made to match.
    KeptFonts one = Sample();
    // With a single face its glyphs are the last thing before the checksum, so the place of their
    // count can be found from the end.
    one.faces.resize(1);
    std::string bytes = SerializeKeptFonts(one);
    // Counting back from the end: 8 bytes of checksum, 24 for each glyph, then the 4 of the count.
    // With 5 glyphs the count starts 8 + 120 + 4 = 132 bytes before the end.
    const size_t count = bytes.size() - 8 - 24 * one.faces[0].glyphs.size() - 4;
    // Guards the arithmetic above: if the layout changes, the test stops here instead of spoiling
    // some other field.
    ASSERT_EQ(bytes[count], static_cast<char>(one.faces[0].glyphs.size()));
    // The count is stored low byte first, so its fourth byte is the highest. The low byte keeps
    // its 5, and the count reads 0x80000005.
    bytes[count + 3] = static_cast<char>(0x80);
    // The old checksum is cut off, a new one is taken over the remaining bytes, and it is appended
    // low byte first as the file stores it.
    bytes.resize(bytes.size() - 8);
    const uint64_t sum = KeptFontsChecksum(bytes);
    for (int i = 0; i < 8; ++i) bytes += static_cast<char>(sum >> (8 * i));
    EXPECT_FALSE(ParseKeptFonts(bytes));
}

TEST(KeptFontsFile, AFileReplacedOrTouchedIsAnotherFile) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("tallowen-font-id-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path font = dir / "font.ttf";
    std::ofstream(font) << "first";
    const std::optional<FontFileId> first = IdentifyFontFile(font.string());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 5u);

    // The time is set by hand because two quick writes could get the same stamp on a file system
    // with coarse times.
    fs::last_write_time(font, fs::last_write_time(font) + std::chrono::seconds(1));
    const std::optional<FontFileId> touched = IdentifyFontFile(font.string());
    ASSERT_TRUE(touched);
    EXPECT_NE(touched->time, first->time);

    // Another file of the same length moved into its place, with the same time: another node.
    std::ofstream(dir / "new.ttf") << "other";
    fs::last_write_time(dir / "new.ttf", fs::last_write_time(font));
    // Both files exist until the rename, so they cannot share a node number. Size and time are
    // equal on purpose, which leaves the node as the only sign of the change.
    fs::rename(dir / "new.ttf", font);
    const std::optional<FontFileId> replaced = IdentifyFontFile(font.string());
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->time, touched->time);
    EXPECT_NE(replaced->node, touched->node);

    EXPECT_FALSE(IdentifyFontFile((dir / "absent.ttf").string()));
    // A folder has a size and a time too, but it is no font file and gets no identity.
    EXPECT_FALSE(IdentifyFontFile(dir.string()));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace engine::sdl
