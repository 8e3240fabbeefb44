#pragma once
// A shape or texture filling its rectangle, optionally only partly (a fill).
#include "engine/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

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

}  // namespace engine
