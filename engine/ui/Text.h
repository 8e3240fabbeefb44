#pragma once
// A label: UTF-8 text laid out in its rectangle by the installed text layout.
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class FontStyle { Normal, Bold };

// One character of a laid-out label: four corners (bottom-left, top-left, top-right, bottom-right) in
// the label's local space and a colour each. Effects move and recolour these before drawing.
struct CharQuad {
    char32_t character = 0;
    bool visible = true;  // blanks have no quad worth drawing
    Vector3 corners[4];
    Color colors[4];
};

class Text : public Graphic {
public:
    Text() { color = Color::Black(); }
    std::string text;     // UTF-8
    float fontSize = 36;  // canvas units
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;

    // Character quads of the current text, laid out by the text layout that the renderer installs
    // (empty while none is installed). Recomputed only when the text or its settings change.
    const std::vector<CharQuad>& quads();
    // Effects edit a copy of the laid-out quads each frame; the renderer draws the edited copy.
    std::vector<CharQuad>& editableQuads();
    bool quadsEdited() const { return edited_; }
    void ClearEdits() { edited_ = false; }

    using Layout = std::vector<CharQuad> (*)(const Text& label, Rect rect);
    static void SetLayout(Layout layout);

private:
    std::vector<CharQuad> laidOut_, edited_quads_;
    std::string laidText_;
    float laidSize_ = -1;
    FontStyle laidStyle_ = FontStyle::Normal;
    TextAnchor laidAlign_ = TextAnchor::MiddleCenter;
    Rect laidRect_;
    Color laidColor_;
    bool edited_ = false;
};

}  // namespace engine
