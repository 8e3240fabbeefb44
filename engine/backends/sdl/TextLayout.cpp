/*
 * Turns a label's text into positioned quads, one for each decoded character. LayoutLabel decodes
 * the UTF-8, measures the characters in the clamped font size scaled back to canvas units, splits
 * them into lines and places the lines by the label's alignment, with y growing upward.
 * InstallTextLayout hands this function to Text, and a counter records how often it runs.
 */
#include "engine/backends/sdl/TextLayout.h"

#include <algorithm>

#include "engine/backends/sdl/Fonts.h"

namespace engine::sdl {

namespace {
uint64_t& Layouts() {
    static uint64_t n = 0;
    return n;
}

bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000 || c == 0xA0;
}
bool IsControl(char32_t c) {
    return c < 0x20 || c == 0x7F;
}

struct Metric {
    float advance = 0, left = 0, right = 0;  // canvas units; left/right: the cell's extent from the pen
};

// Newlines and control characters measure as zero, as does a glyph the font has no metrics for; a
// tab is measured as a space. The cell covers both the advance and any ink outside it: with
// advance 10, minx -2, maxx 11 and k 0.5, the advance is 5 and the cell runs from -1 to 5.5.
Metric Measure(Font& font, char32_t c, float k) {
    Metric m;
    if (c == U'\n' || (IsControl(c) && c != U'\t')) return m;
    char32_t shown = c == U'\t' ? U' ' : c;
    GlyphBox box;
    if (!font.Metrics(shown, box)) return m;
    m.advance = static_cast<float>(box.advance) * k;
    m.left = static_cast<float>(std::min(0, box.minx)) * k;
    m.right = static_cast<float>(std::max(box.advance, box.maxx)) * k;
    return m;
}

struct Line {
    size_t begin, end;  // characters [begin, end)
    float width;        // without trailing blanks
};

// Trailing blanks are left out so that they don't shift centred or right-aligned lines.
float Width(const std::vector<Metric>& m, const std::u32string& s, size_t b, size_t e) {
    while (e > b && (IsBlank(s[e - 1]) || s[e - 1] == U'\n')) --e;
    float w = 0;
    for (size_t i = b; i < e; ++i) w += m[i].advance;
    return w;
}
}  // namespace

// Malformed input never fails: each offending byte becomes one U+FFFD and decoding resumes at the
// next byte. E2 82 AC gives U+20AC, while a text cut after E2 82 gives two U+FFFD.
std::u32string DecodeUtf8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len > 0 && i + static_cast<size_t>(len) <= text.size();
        for (int k = 1; ok && k < len; ++k) {
            auto cb = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((cb >> 6) != 0x2) ok = false;
            cp = (cp << 6) | (cb & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are as malformed as a cut sequence.
        if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
                   (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
            ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

std::vector<CharQuad> LayoutLabel(const Text& label, Rect rect) {
    // Counted before the early returns, so empty labels count as well.
    ++Layouts();
    std::vector<CharQuad> quads;
    if (label.text.empty()) return quads;
    int px = ClampFontPixels(label.fontSize);
    Font* font = FontFor(label.fontStyle, px);
    if (!font) return quads;
    // Undoes the clamping: if a size of 120 were clamped to 60 pixels, k would be 2. A size of
    // zero or less gives 0, which collapses every measure.
    float k = label.fontSize > 0 ? label.fontSize / static_cast<float>(px) : 0;

    std::u32string s = DecodeUtf8(label.text);
    std::vector<Metric> m(s.size());
    for (size_t i = 0; i < s.size(); ++i) m[i] = Measure(*font, s[i], k);

    // Greedy wrapping: break at the last blank that fits; a word wider than the line breaks where it
    // must, so a narrow label still shows every character.
    std::vector<Line> lines;
    size_t begin = 0, lastBreak = 0;
    float width = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == U'\n') {
            // The newline stays in the line it ends, so the lines together cover every character.
            // Text ending in a newline gets an empty last line.
            lines.push_back({begin, i + 1, 0});
            begin = i + 1;
            lastBreak = begin;
            width = 0;
            continue;
        }
        // A blank never starts a new line; it hangs past the edge instead. Requiring i > begin
        // leaves at least one character on a line, however narrow the rect.
        if (label.wrap && !IsBlank(s[i]) && width + m[i].advance > rect.width && i > begin) {
            size_t cut = lastBreak > begin ? lastBreak : i;
            lines.push_back({begin, cut, 0});
            begin = cut;
            lastBreak = begin;
            width = 0;
            // Characters after the break move down with their widths. With 10-unit characters and
            // a width of 50, "aaa bbb" overflows at the second b: the line ends after the blank,
            // and the first b carries 10 over.
            for (size_t j = begin; j < i; ++j) width += m[j].advance;
        }
        width += m[i].advance;
        if (IsBlank(s[i])) lastBreak = i + 1;
    }
    lines.push_back({begin, s.size(), 0});
    for (Line& l : lines) l.width = Width(m, s, l.begin, l.end);

    float ascent = static_cast<float>(font->ascent()) * k;
    float descent = static_cast<float>(font->descent()) * k;
    float skip = static_cast<float>(font->lineSkip()) * k;
    // The descent is negative, so subtracting it adds height. Three lines with skip 20, ascent 16
    // and descent -4 make 60; centred in a rect 100 high from y 0, they span 80 down to 20.
    float blockHeight = static_cast<float>(lines.size() - 1) * skip + (ascent - descent);

    int a = static_cast<int>(label.alignment);
    int column = a % 3, row = a / 3;  // column: 0 left, 1 centre, 2 right; row: 0 upper, 1 middle, 2 lower
    float top = rect.y + rect.height;
    if (row == 1) top = rect.y + rect.height / 2 + blockHeight / 2;
    if (row == 2) top = rect.y + blockHeight;

    quads.reserve(s.size());
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        float baseline = top - ascent - static_cast<float>(li) * skip;
        float pen = rect.x;
        if (column == 1) pen = rect.x + (rect.width - l.width) / 2;
        if (column == 2) pen = rect.x + rect.width - l.width;
        for (size_t i = l.begin; i < l.end; ++i) {
            CharQuad q;
            q.character = s[i];
            // Blanks and control characters still get a quad, marked invisible, so quad i always
            // belongs to decoded character i.
            q.visible = !IsBlank(s[i]) && !IsControl(s[i]) && m[i].right > m[i].left;
            float x0 = pen + m[i].left, x1 = pen + m[i].right;
            float y0 = baseline + descent, y1 = baseline + ascent;
            // The corners run lower left, upper left, upper right, lower right.
            q.corners[0] = {x0, y0, 0};
            q.corners[1] = {x0, y1, 0};
            q.corners[2] = {x1, y1, 0};
            q.corners[3] = {x1, y0, 0};
            for (auto& c : q.colors) c = label.color;
            quads.push_back(q);
            pen += m[i].advance;
        }
    }
    return quads;
}

void InstallTextLayout() {
    Text::SetLayout(&LayoutLabel);
}

uint64_t LayoutCount() {
    return Layouts();
}

}  // namespace engine::sdl
