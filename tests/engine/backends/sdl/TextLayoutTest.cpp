// Labels: per-character quads from the DejaVu fonts, and how they are drawn.
#include "engine/backends/sdl/RenderFixture.h"

namespace render_test {
namespace {

class TextRender : public RenderTest {
protected:
    Text* AddLabel(const std::string& s, Rect r, float size = 40) {
        auto* label = Place("Label", canvas->transform(), r)->gameObject()->AddComponent<Text>();
        label->text = s;
        label->fontSize = size;
        return label;
    }
    // Bounds of the dark pixels on a white page; empty when there are none.
    static Rect DarkBounds(const sdl::Picture& p) {
        int minX = p.width, minY = p.height, maxX = -1, maxY = -1;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.AtScreen(x, y).r < 0.5f) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        if (maxX < 0) return {};
        return {static_cast<float>(minX), static_cast<float>(minY), static_cast<float>(maxX - minX + 1),
                static_cast<float>(maxY - minY + 1)};
    }
};

TEST_F(TextRender, QuadsOfAKnownString) {
    Text* label = AddLabel("Tug of war", {20, 400, 500, 100});
    label->alignment = TextAnchor::MiddleLeft;
    const auto& q = label->quads();
    ASSERT_EQ(q.size(), 10u);
    std::u32string seen;
    for (auto& c : q) seen += c.character;
    EXPECT_EQ(seen, U"Tug of war");
    for (size_t i = 0; i < q.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(q[i].visible, q[i].character != U' ');
        // Corners: bottom-left, top-left, top-right, bottom-right, all on one line.
        EXPECT_EQ(q[i].corners[0].x, q[i].corners[1].x);
        EXPECT_LT(q[i].corners[1].x, q[i].corners[2].x);
        EXPECT_LT(q[i].corners[0].y, q[i].corners[1].y);
        EXPECT_EQ(q[i].corners[0].y, q[0].corners[0].y);
        if (i > 0) {
            EXPECT_GT(q[i].corners[0].x, q[i - 1].corners[0].x);
        }
        EXPECT_EQ(q[i].colors[0], label->color);
    }
    // Left aligned: the first cell starts at the rectangle's left edge (local space, pivot 0).
    EXPECT_NEAR(q[0].corners[0].x, 0, 1);
    // Middle aligned: the line's cells sit around the rectangle's middle.
    float mid = (q[0].corners[0].y + q[0].corners[1].y) / 2;
    EXPECT_NEAR(mid, 50, 3);
    // 40 units of DejaVu: cells are about as tall as the size and a lower-case letter narrower.
    EXPECT_NEAR(q[1].corners[1].y - q[1].corners[0].y, 40 * 1.16f, 3);
}

TEST_F(TextRender, AlignmentWrappingAndCodePoints) {
    Text* centred = AddLabel("ab", {0, 0, 400, 100});
    centred->alignment = TextAnchor::UpperCenter;
    const auto& c = centred->quads();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_NEAR((c[0].corners[0].x + c[1].corners[2].x) / 2, 200, 2);
    EXPECT_NEAR(c[0].corners[1].y, 100, 1);

    Text* wrapped = AddLabel("one two three", {0, 0, 130, 300});
    wrapped->alignment = TextAnchor::UpperLeft;
    const auto& w = wrapped->quads();
    ASSERT_EQ(w.size(), 13u);
    // "one two" does not fit 130 units at size 40: three lines, each starting at the left edge.
    EXPECT_GT(w[0].corners[0].y, w[4].corners[0].y);
    EXPECT_GT(w[4].corners[0].y, w[8].corners[0].y);
    EXPECT_NEAR(w[4].corners[0].x, 0, 1);
    EXPECT_NEAR(w[8].corners[0].x, 0, 1);
    wrapped->wrap = false;
    wrapped->text = "one two three ";  // a change of text lays it out again
    const auto& flat = wrapped->quads();
    EXPECT_EQ(flat[0].corners[0].y, flat[8].corners[0].y);

    // UTF-8: one quad per code point; broken bytes are one replacement character each.
    EXPECT_EQ(sdl::DecodeUtf8("\xC3\xA9t\xC3\xA9"), U"\u00e9t\u00e9");
    EXPECT_EQ(sdl::DecodeUtf8("a\xC3"), U"a\uFFFD");
    EXPECT_EQ(sdl::DecodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD");  // overlong '/'
    centred->text = "\xC3\xA9t\xC3\xA9";
    EXPECT_EQ(centred->quads().size(), 3u);
}

TEST_F(TextRender, CachedUntilSomethingChangesAndColourFollows) {
    Text* label = AddLabel("Ready", {0, 0, 300, 100});
    label->quads();
    uint64_t before = sdl::LayoutCount();
    label->quads();
    EXPECT_EQ(sdl::LayoutCount(), before);
    label->color = Color(1, 0, 0);
    EXPECT_EQ(label->quads()[0].colors[2], Color(1, 0, 0));
    EXPECT_EQ(sdl::LayoutCount(), before);  // a colour needs no new layout
    label->fontSize = 50;
    label->quads();
    EXPECT_EQ(sdl::LayoutCount(), before + 1);
}

TEST_F(TextRender, DrawsGlyphsOnceAndTheEditedQuads) {
    AddImage("Page", {0, 0, 540, 960}, Color::White());
    Text* label = AddLabel("Go", {170, 430, 200, 100}, 80);
    sdl::Picture first = Render();
    Rect ink = DarkBounds(first);
    ASSERT_GT(ink.width, 40);
    EXPECT_GT(ink.height, 40);
    EXPECT_TRUE(Rect(170, 430, 200, 100).Contains(ink.center()));

    // Steady frames make no glyph and no texture (the label gets its own picture on its second
    // frame unchanged).
    Render();
    sdl::Renderer* r = sdl::HeadlessRenderer();
    auto stats = r->stats();
    Render();
    EXPECT_EQ(r->stats().glyphsRasterised, stats.glyphsRasterised);
    EXPECT_EQ(r->stats().texturesCreated, stats.texturesCreated);

    // An effect's edited copy is what gets drawn: the label moved 100 units right and recoloured.
    for (auto& q : label->editableQuads())
        for (int k = 0; k < 4; ++k) q.corners[k].x += 100;
    Rect moved = DarkBounds(Render());
    EXPECT_NEAR(moved.x, ink.x + 100, 1);
    EXPECT_NEAR(moved.width, ink.width, 1);
    label->ClearEdits();
    EXPECT_NEAR(DarkBounds(Render()).x, ink.x, 1);
}

}  // namespace
}  // namespace render_test
