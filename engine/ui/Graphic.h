#pragma once
// Things a canvas draws. These hold what to draw; the renderer decides how. A graphic fills its
// object's RectTransform rectangle.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Texture.h"

namespace engine {

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;  // takes pointer clicks (widgets under it don't see them)
};

// How an Image outlines its rectangle. Figures are drawn in code: the game ships no art files.
enum class ImageShape { Rectangle, RoundedRectangle, Circle, Ring };

class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    TexturePtr texture;  // optional: tinted by color
    ImageShape shape = ImageShape::Rectangle;
    float cornerRadius = 0;   // canvas units, for RoundedRectangle
    float ringThickness = 8;  // canvas units, for Ring
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;    // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial: 0 top
    float fillAmount = 1;  // 0..1, only for Filled
    bool fillClockwise = true;
};

class RawImage : public Graphic {
public:
    TexturePtr texture;
};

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

// Fades and blocks a whole subtree: its alpha multiplies every graphic below it.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// A polyline in the object's local space, drawn on top of its canvas position.
class LineRenderer : public Component {
public:
    std::vector<Vector3> positions;
    float width = 4;
    Color color = Color::White();
};

}  // namespace engine
