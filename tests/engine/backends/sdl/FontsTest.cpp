// The DejaVu fonts through FreeType: the same numbers and glyph pictures SDL_ttf gave (every label
// was laid out with those, and the game reads positions off the laid-out text), and font files that
// are missing or damaged refused with a reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/backends/sdl/Fonts.h"

#ifdef TALLOWEN_HAVE_SDL_TTF
#include <SDL_ttf.h>
#endif

namespace engine::sdl {
namespace {

namespace fs = std::filesystem;

#ifdef TALLOWEN_HAVE_SDL_TTF
// Every printable ASCII character, the accented letters and signs of the game's texts in all its
// languages, the replacement character malformed text shows, and one the fonts lack.
std::u32string Characters() {
    std::u32string s;
    for (char32_t c = 0x20; c < 0x7F; ++c) s += c;
    s += U"éüóèà¡íäá¿Üúöôêßñç–✓✕☆★▾▼▲\uFFFD\U0001F600";
    return s;
}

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
                mismatches += !sameBox;

                // SDL_ttf's blended glyph in white: the colour in every pixel, the coverage as alpha.
                SDL_Surface* s = TTF_RenderGlyph32_Blended(theirs, c, SDL_Color{255, 255, 255, 255});
                GlyphBitmap bitmap;
                const bool drawn = ours->Rasterise(c, bitmap);
                ASSERT_EQ(drawn, s != nullptr);
                if (!s) continue;
                ASSERT_EQ(s->format->format, SDL_PIXELFORMAT_ARGB8888);
                EXPECT_EQ(bitmap.width, s->w);
                EXPECT_EQ(bitmap.height, s->h);
                bool samePixels = bitmap.width == s->w && bitmap.height == s->h;
                for (int y = 0; samePixels && y < s->h; ++y) {
                    const auto* row = reinterpret_cast<const uint32_t*>(
                        static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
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

class FontFiles : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(dir); }
    fs::path Write(const std::string& name, const std::string& bytes) {
        fs::create_directories(dir);
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
    fs::path dir = fs::temp_directory_path() / ("tallowen-fonts-" + std::to_string(::getpid()));
};

TEST_F(FontFiles, MissingForeignAndCutFilesAreRefusedWithAReason) {
    std::ifstream real(FontPath(FontStyle::Normal), std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(real)), std::istreambuf_iterator<char>());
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
    auto u16 = [&](size_t at) {
        return static_cast<uint8_t>(font[at]) << 8 | static_cast<uint8_t>(font[at + 1]);
    };
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(u16(at)) << 16 | static_cast<uint32_t>(u16(at + 2));
    };
    bool scrambled = false;
    for (size_t t = 0, n = u16(4); t < n; ++t) {
        const size_t record = 12 + 16 * t;
        if (font.compare(record, 4, "glyf") != 0) continue;
        for (size_t i = u32(record + 8), end = i + u32(record + 12); i < end && i < font.size(); ++i)
            font[i] = static_cast<char>(0xA5 ^ (i * 7));
        scrambled = true;
    }
    ASSERT_TRUE(scrambled);
    std::string why;
    std::unique_ptr<Font> f = OpenFont(Write("scrambled.ttf", font).string(), 20, &why);
    ASSERT_TRUE(f) << why;
    for (char32_t c : std::u32string(U"Tallowen 123 éü✓")) {
        GlyphBox box;
        GlyphBitmap bitmap;
        if (f->Metrics(c, box)) {
            EXPECT_LT(box.maxx - box.minx, 2000);
        }
        if (f->Rasterise(c, bitmap)) {
            EXPECT_EQ(bitmap.coverage.size(),
                      static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height));
        }
    }
}

}  // namespace
}  // namespace engine::sdl
