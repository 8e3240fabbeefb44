// The DejaVu fonts through FreeType: the same numbers and glyph pictures SDL_ttf gave (every label
// was laid out with those, and the game reads positions off the laid-out text), and font files that
// are missing or damaged refused with a reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/backends/sdl/FontMetricsFile.h"
#include "engine/backends/sdl/Fonts.h"

#ifdef TALLOWEN_HAVE_SDL_TTF
#include <SDL_ttf.h>
#endif

namespace engine::sdl {
namespace {

namespace fs = std::filesystem;

// Every printable ASCII character, the accented letters and signs of the game's texts in all its
// languages, the replacement character malformed text shows, and one the fonts lack.
std::u32string Characters() {
    std::u32string s;
    // Printable ASCII comes first and in order, so the character c sits at index c - 0x20. The
    // tests look up boxes by that index, so new characters belong at the end.
    for (char32_t c = 0x20; c < 0x7F; ++c) s += c;
    s += U"éüóèà¡íäá¿Üúöôêßñç–✓✕☆★▾▼▲\uFFFD\U0001F600";
    return s;
}

#ifdef TALLOWEN_HAVE_SDL_TTF

// Ties SDL_ttf's start and stop to a scope, so a failed ASSERT that leaves the test early still
// shuts it down. TTF_Quit is called only after a successful TTF_Init.
struct TtfRun {
    TtfRun() { ok = TTF_Init() == 0; }
    ~TtfRun() {
        if (ok) TTF_Quit();
    }
    bool ok = false;
};

TEST(FontsLikeSdlTtf, MetricsAndGlyphPicturesMatchAtEverySize) {
    TtfRun ttf;
    ASSERT_TRUE(ttf.ok) << TTF_GetError();
    const std::u32string chars = Characters();
    // Counted over all styles and sizes together. Once it passes 10, the glyph loops stop at once,
    // while the four line metrics are still compared for each remaining font.
    int mismatches = 0;
    for (FontStyle style : {FontStyle::Normal, FontStyle::Bold}) {
        const std::string path = FontPath(style);
        for (int px : {7, 12, 17, 24, 33, 46, 64, 91, 128}) {
            SCOPED_TRACE(path + " at " + std::to_string(px) + " px");
            std::string why;
            std::unique_ptr<Font> ours = OpenFont(path, px, &why);
            ASSERT_TRUE(ours) << why;
            TTF_Font* theirs = TTF_OpenFont(path.c_str(), px);
            ASSERT_TRUE(theirs) << TTF_GetError();
            EXPECT_EQ(ours->ascent(), TTF_FontAscent(theirs));
            EXPECT_EQ(ours->descent(), TTF_FontDescent(theirs));
            EXPECT_EQ(ours->height(), TTF_FontHeight(theirs));
            EXPECT_EQ(ours->lineSkip(), TTF_FontLineSkip(theirs));
            for (char32_t c : chars) {
                if (mismatches > 10) break;  // a fault shows in the first few; the rest is noise
                SCOPED_TRACE("U+" + std::to_string(static_cast<unsigned>(c)));
                GlyphBox box;
                int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
                ASSERT_EQ(TTF_GlyphMetrics32(theirs, c, &minx, &maxx, &miny, &maxy, &advance), 0);
                ASSERT_TRUE(ours->Metrics(c, box));
                const bool sameBox = box.minx == minx && box.maxx == maxx && box.miny == miny &&
                                     box.maxy == maxy && box.advance == advance;
                EXPECT_TRUE(sameBox) << "ours " << box.minx << ".." << box.maxx << " x " << box.miny << ".."
                                     << box.maxy << " +" << box.advance << ", SDL_ttf's " << minx << ".."
                                     << maxx << " x " << miny << ".." << maxy << " +" << advance;
                // The bool adds 0 or 1. A glyph with both a wrong box and wrong pixels counts
                // twice.
                mismatches += !sameBox;

                // SDL_ttf's blended glyph in white: the colour in every pixel, the coverage as alpha.
                SDL_Surface* s = TTF_RenderGlyph32_Blended(theirs, c, SDL_Color{255, 255, 255, 255});
                GlyphBitmap bitmap;
                const bool drawn = ours->Rasterise(c, bitmap);
                // Both sides must agree on whether the character has a picture at all. If neither
                // has one, there are no pixels to compare.
                ASSERT_EQ(drawn, s != nullptr);
                if (!s) continue;
                // The pixel comparison below reads each pixel as one 32-bit number with alpha in
                // the top byte, which holds for this format only.
                ASSERT_EQ(s->format->format, SDL_PIXELFORMAT_ARGB8888);
                EXPECT_EQ(bitmap.width, s->w);
                EXPECT_EQ(bitmap.height, s->h);
                // Equal sizes are a condition for reading pixels: the loops run over SDL_ttf's
                // width and height, and with a smaller bitmap of ours they would index past the
                // end of its coverage.
                bool samePixels = bitmap.width == s->w && bitmap.height == s->h;
                for (int y = 0; samePixels && y < s->h; ++y) {
                    // A surface row may be padded, so the next one is found by the pitch in bytes,
                    // not by the width in pixels. Our coverage has no padding and is indexed by
                    // width alone.
                    const auto* row = reinterpret_cast<const uint32_t*>(
                        static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
                    // The expected pixel is white with our coverage as its alpha: a coverage of
                    // 0x80 must give 0x80FFFFFF.
                    for (int x = 0; x < s->w; ++x)
                        samePixels =
                            samePixels &&
                            row[x] ==
                                (uint32_t{bitmap.coverage[static_cast<size_t>(y * bitmap.width + x)]} << 24 |
                                 0xFFFFFFu);
                }
                EXPECT_TRUE(samePixels);
                mismatches += !samePixels;
                SDL_FreeSurface(s);
            }
            TTF_CloseFont(theirs);
        }
    }
}
#endif

// Gives each test a folder for made-up font files, created by the first Write and removed
// afterwards with all it holds.
class FontFiles : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(dir); }
    fs::path Write(const std::string& name, const std::string& bytes) {
        fs::create_directories(dir);
        // The temporary stream is closed at the end of this statement, so the bytes are on file
        // before the path is returned and opened as a font.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
    fs::path dir = fs::temp_directory_path() / ("tallowen-fonts-" + std::to_string(::getpid()));
};

TEST_F(FontFiles, MissingForeignAndCutFilesAreRefusedWithAReason) {
    std::ifstream real(FontPath(FontStyle::Normal), std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(real)), std::istreambuf_iterator<char>());
    // Makes sure that the real font was read and is well over the 2048 bytes kept for the cut
    // case. Without this, a font that could not be read would turn that case into an empty file.
    ASSERT_GT(font.size(), 4096u);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty.ttf", "", "not a font file"},
        {"text.ttf", "this is not a font at all, only some words in a file\n", "not a font file"},
        {"cut.ttf", font.substr(0, 2048), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_EQ(OpenFont(Write(c.name, c.bytes).string(), 20, &why), nullptr);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        // Whatever the wording, a refusal has to carry some text, because the caller gets only a
        // null pointer otherwise.
        EXPECT_FALSE(why.empty());
    }
    std::string why;
    EXPECT_EQ(OpenFont((dir / "absent.ttf").string(), 20, &why), nullptr);
    EXPECT_EQ(why, "cannot read the file");
}

TEST_F(FontFiles, AFontWithScrambledOutlinesDrawsNothingAndLaysOutNothingWide) {
    // The tables' directory is intact, so FreeType opens the face, but every glyph's outline is
    // garbage.
    std::ifstream real(FontPath(FontStyle::Normal), std::ios::binary);
    std::string font((std::istreambuf_iterator<char>(real)), std::istreambuf_iterator<char>());
    // Numbers in a font file are stored high byte first. The casts to uint8_t matter where char is
    // signed: a byte such as 0xF0 would otherwise turn negative and spoil the sum.
    auto u16 = [&](size_t at) {
        return static_cast<uint8_t>(font[at]) << 8 | static_cast<uint8_t>(font[at + 1]);
    };
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(u16(at)) << 16 | static_cast<uint32_t>(u16(at + 2));
    };
    bool scrambled = false;
    // The table count is at byte 4, and the directory's records of 16 bytes start at byte 12. In a
    // record the tag comes first, the table's offset is at +8 and its length at +12. The record
    // with index 2, for example, starts at 12 + 32 = 44.
    for (size_t t = 0, n = u16(4); t < n; ++t) {
        const size_t record = 12 + 16 * t;
        if (font.compare(record, 4, "glyf") != 0) continue;
        // The loop stops at the end of the file as well as at the end of the table, so a length
        // that is too large cannot write past the string.
        for (size_t i = u32(record + 8), end = i + u32(record + 12); i < end && i < font.size(); ++i)
            font[i] = static_cast<char>(0xA5 ^ (i * 7));
        scrambled = true;
    }
    // If no glyf table were found, the font would still be intact and the checks below would prove
    // nothing.
    ASSERT_TRUE(scrambled);
    std::string why;
    std::unique_ptr<Font> f = OpenFont(Write("scrambled.ttf", font).string(), 20, &why);
    ASSERT_TRUE(f) << why;
    for (char32_t c : std::u32string(U"Tallowen 123 éü✓")) {
        GlyphBox box;
        GlyphBitmap bitmap;
        // Either call may refuse a garbled glyph. If it answers, the answer must be usable: a box
        // less than 2000 pixels wide, which is 100 times the font size, and a coverage buffer that
        // fits the stated width and height.
        if (f->Metrics(c, box)) {
            EXPECT_LT(box.maxx - box.minx, 2000);
        }
        if (f->Rasterise(c, bitmap)) {
            EXPECT_EQ(bitmap.coverage.size(),
                      static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height));
        }
    }
}

// What a font says about the test's characters.
struct Measured {
    int ascent = 0, descent = 0, height = 0, lineSkip = 0;
    std::vector<GlyphBox> boxes;
    // The defaulted comparison covers each member, the boxes included, so two fonts are equal only
    // if they agree on every character measured.
    bool operator==(const Measured&) const = default;
};

// Boxes are stored in the order of Characters(). Measuring also has a side effect that the tests
// use: a font from FontFor learns these numbers, and CloseFonts then writes them down.
Measured Measure(Font& font) {
    Measured m{font.ascent(), font.descent(), font.height(), font.lineSkip(), {}};
    for (char32_t c : Characters()) {
        GlyphBox box;
        EXPECT_TRUE(font.Metrics(c, box));
        m.boxes.push_back(box);
    }
    return m;
}

// FreeType's own answer: the font opened afresh, past every kept number.
Measured Fresh(FontStyle style, int px) {
    std::string why;
    std::unique_ptr<Font> font = OpenFont(FontPath(style), px, &why);
    EXPECT_TRUE(font) << why;
    // A font that failed to open gives an empty result instead of a null dereference. The failure
    // is already recorded by the expectation above.
    return font ? Measure(*font) : Measured{};
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t WarningsAboutKeeping() {
    size_t n = 0;
    // Counts over the whole log, so the result is a running total and not the number of warnings
    // since the last call.
    for (const LogEntry& e : Debug::Lines())
        n += e.text.find("cannot keep the font numbers") != std::string::npos;
    return n;
}

// FontFor's fonts, with a data folder of the test's own for the numbers they keep between runs
// (CloseFonts ends a "run": it writes what was learnt and forgets every font).
class KeptFontNumbers : public ::testing::Test {
protected:
    void SetUp() override {
        previous = Application::dataFolder();
        ASSERT_TRUE(Application::SetDataFolder(dir.string()));
    }
    void TearDown() override {
        // The order matters: closing writes the numbers to the data folder in force, so it has to
        // happen while that is still the test's own. The folder is deleted last, when nothing will
        // write to it any more.
        CloseFonts();
        Application::SetDataFolder(previous);
        fs::remove_all(dir);
    }
    void WriteKept(const std::string& bytes) {
        // Clears whatever holds the name, and the error code keeps a failed removal from throwing.
        // Close the fonts before calling this, or a later CloseFonts may write over the planted
        // bytes; the next FontFor then starts a run that finds them.
        std::error_code ec;
        fs::remove_all(KeptFontsPath(), ec);
        std::ofstream(KeptFontsPath(), std::ios::binary) << bytes;
    }
    std::string previous;
    fs::path dir = fs::temp_directory_path() / ("tallowen-kept-fonts-" + std::to_string(::getpid()));
};

TEST_F(KeptFontNumbers, ARunAfterTheFirstAnswersWithFreeTypesNumbersWithoutOpeningTheFont) {
    const std::pair<FontStyle, int> sizes[] = {
        {FontStyle::Normal, 12}, {FontStyle::Normal, 33}, {FontStyle::Bold, 33}, {FontStyle::Bold, 91}};
    std::vector<Measured> truth;
    for (auto [style, px] : sizes) {
        // The truth is measured from a separately opened font, so it does not depend on the
        // numbers under test.
        truth.push_back(Fresh(style, px));
        Font* font = FontFor(style, px);
        ASSERT_TRUE(font);
        // The result is dropped on purpose: asking for the numbers is what makes this run learn
        // them.
        Measure(*font);
    }
    CloseFonts();
    ASSERT_TRUE(fs::is_regular_file(KeptFontsPath()));

    // The work counters keep growing, and the first run and the fresh fonts have already added to
    // them. Only the difference from this point tells what the second run did.
    const FontWork before = FontWorkDone();
    for (size_t i = 0; i < std::size(sizes); ++i) {
        Font* font = FontFor(sizes[i].first, sizes[i].second);
        ASSERT_TRUE(font);
        EXPECT_TRUE(Measure(*font) == truth[i]) << "size " << sizes[i].second;
        // All the metrics were answered from the file, so the font has had no reason to open its
        // face.
        EXPECT_FALSE(font->faceOpen());
    }
    EXPECT_EQ(FontWorkDone().facesOpened, before.facesOpened);
    EXPECT_EQ(FontWorkDone().glyphsLoaded, before.glyphsLoaded);

    // A picture opens the face, and is FreeType's.
    Font* kept = FontFor(FontStyle::Normal, 33);
    GlyphBitmap ours, theirs;
    ASSERT_TRUE(kept->Rasterise(U'g', ours));
    ASSERT_TRUE(OpenFont(FontPath(FontStyle::Normal), 33, nullptr)->Rasterise(U'g', theirs));
    EXPECT_EQ(ours.width, theirs.width);
    EXPECT_EQ(ours.height, theirs.height);
    EXPECT_EQ(ours.coverage, theirs.coverage);
    EXPECT_TRUE(kept->faceOpen());

    // A character the first run never met is measured by FreeType, and kept from then on.
    GlyphBox box, expected;
    // This letter is not among Characters(), so the first run cannot have stored it for this size.
    ASSERT_TRUE(FontFor(FontStyle::Bold, 91)->Metrics(U'Æ', box));
    ASSERT_TRUE(OpenFont(FontPath(FontStyle::Bold), 91, nullptr)->Metrics(U'Æ', expected));
    EXPECT_EQ(box, expected);
    CloseFonts();
    // Taken after the comparison font has loaded its glyph, so that any load counted from here on
    // belongs to the new run.
    const FontWork again = FontWorkDone();
    ASSERT_TRUE(FontFor(FontStyle::Bold, 91)->Metrics(U'Æ', box));
    EXPECT_EQ(box, expected);
    EXPECT_EQ(FontWorkDone().glyphsLoaded, again.glyphsLoaded);
}

TEST_F(KeptFontNumbers, NumbersKeptForAnotherFileSizeOrFreeTypeAreNotServed) {
    GlyphBox box;
    // One size and one character are asked for, so the file holds exactly one face with one glyph,
    // and the cases below can change them by index 0.
    ASSERT_TRUE(FontFor(FontStyle::Normal, 20)->Metrics(U'A', box));
    CloseFonts();
    const std::optional<KeptFonts> real = ParseKeptFonts(ReadAll(KeptFontsPath()));
    ASSERT_TRUE(real);
    ASSERT_EQ(real->faces.size(), 1u);
    ASSERT_EQ(real->faces[0].glyphs.size(), 1u);
    const Measured truth = Fresh(FontStyle::Normal, 20);
    // 'A' is 0x41, so its box is at index 0x41 - 0x20 = 33.
    const GlyphBox truthA = truth.boxes[U'A' - 0x20];

    struct Case {
        const char* what;
        std::function<void(KeptFace&, std::string&)> change;
        bool served;
    } cases[] = {
        {"the same file, size and FreeType", [](KeptFace&, std::string&) {}, true},
        {"another file", [](KeptFace& f, std::string&) { f.file.path = "/elsewhere/DejaVuSans.ttf"; }, false},
        {"a file of another length", [](KeptFace& f, std::string&) { ++f.file.size; }, false},
        {"a file written since", [](KeptFace& f, std::string&) { --f.file.time; }, false},
        {"a file replaced", [](KeptFace& f, std::string&) { ++f.file.node; }, false},
        {"another pixel size", [](KeptFace& f, std::string&) { f.pixelSize = 21; }, false},
        {"another FreeType", [](KeptFace&, std::string& engine) { engine += " (another)"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the previous case's run before the file is replaced. Closing later would write that
        // run's numbers over the ones planted here.
        CloseFonts();
        // Numbers off by a few pixels, so serving them shows.
        KeptFonts kept = *real;
        kept.faces[0].ascent += 3;
        kept.faces[0].glyphs[0].second.advance += 5;
        // Applied after the offsets, so each case differs from the served one in its key only. The
        // first case changes nothing and shows that the planted numbers do get used when the key
        // matches.
        c.change(kept.faces[0], kept.engine);
        WriteKept(SerializeKeptFonts(kept));
        Font* font = FontFor(FontStyle::Normal, 20);
        ASSERT_TRUE(font);
        ASSERT_TRUE(font->Metrics(U'A', box));
        // Planted numbers show up as the true ascent plus 3 and the true advance plus 5. When the
        // key does not match, both must be exactly FreeType's.
        EXPECT_EQ(font->ascent(), truth.ascent + (c.served ? 3 : 0));
        EXPECT_EQ(box.advance, truthA.advance + (c.served ? 5 : 0));
    }
}

TEST_F(KeptFontNumbers, ADamagedOrForeignFileIsIgnoredAndWrittenAnew) {
    ASSERT_TRUE(FontFor(FontStyle::Bold, 24));
    Measure(*FontFor(FontStyle::Bold, 24));
    CloseFonts();
    const std::string good = ReadAll(KeptFontsPath());
    const Measured truth = Fresh(FontStyle::Bold, 24);
    std::string scribbled = good;
    // One flipped bit in the middle leaves the length as it was, so the size of the file gives no
    // hint of the damage.
    scribbled[good.size() / 2] = static_cast<char>(scribbled[good.size() / 2] ^ 0x40);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"words", "the numbers of the fonts, as a player might have typed them\n"},
        {"cut", good.substr(0, good.size() / 2)},
        {"scribbled on", scribbled},
        {"another game's much larger file", std::string(3 << 20, '\x7f')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteKept(c.bytes);
        const FontWork before = FontWorkDone();
        Font* font = FontFor(FontStyle::Bold, 24);
        ASSERT_TRUE(font);
        EXPECT_TRUE(Measure(*font) == truth);
        // Exactly one more face opened: nothing from the damaged file was used, and one opening
        // was enough for all the measurements.
        EXPECT_EQ(FontWorkDone().facesOpened, before.facesOpened + 1);
        CloseFonts();
        // Closing the run replaces the bad file with a valid one that holds only the face used in
        // this run.
        const std::optional<KeptFonts> rewritten = ParseKeptFonts(ReadAll(KeptFontsPath()));
        ASSERT_TRUE(rewritten);
        EXPECT_EQ(rewritten->faces.size(), 1u);
    }
}

TEST_F(KeptFontNumbers, NowhereToKeepThemCostsOnlyMeasuringAgain) {
    // The cache's name taken by a folder: nothing can be read or written there; one warning a run.
    fs::create_directories(KeptFontsPath());
    const Measured truth = Fresh(FontStyle::Normal, 30);
    // The sizes differ so that the second round has something new to keep and tries to write
    // again. Two closes still leave a total of one warning.
    for (int px : {30, 31}) {
        Font* font = FontFor(FontStyle::Normal, px);
        ASSERT_TRUE(font);
        if (px == 30) {
            EXPECT_TRUE(Measure(*font) == truth);
        }
        CloseFonts();
    }
    EXPECT_EQ(WarningsAboutKeeping(), 1u);
    EXPECT_TRUE(fs::is_directory(KeptFontsPath()));
    // The folder that took the name must be the only entry, so a failed write has to clean up
    // after itself.
    for (const auto& entry : fs::directory_iterator(dir / "cache"))
        EXPECT_EQ(entry.path(), fs::path(KeptFontsPath())) << "a temporary file was left behind";

    // A data folder without its cache folder: nothing written, and nothing to warn about.
    fs::remove_all(dir / "cache");
    // The font still works without the cache folder. Closing it neither creates the folder nor
    // adds to the one warning already counted.
    ASSERT_TRUE(FontFor(FontStyle::Normal, 30));
    CloseFonts();
    EXPECT_FALSE(fs::exists(dir / "cache"));
    EXPECT_EQ(WarningsAboutKeeping(), 1u);
}

}  // namespace
}  // namespace engine::sdl
