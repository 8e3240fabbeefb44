#pragma once
// Keeps a label legible over a backdrop it hardly contrasts with (white digits on a light green
// board): the label's own glyphs are drawn again behind it, shifted a little in eight directions, in a
// darker colour, so every letter has a dark rim. Given a backdrop graphic, the rim takes the lightest
// shade of the backdrop's colour that reaches the wanted contrast against it, so it follows a theme.
//
// The rim is made by editing the label's quads (the effect owns its label's edits), once a frame in
// LateUpdate, and only when the label, its colour or the rim changed.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Text;

// Relative luminance of an sRGB colour (0 black to 1 white; alpha ignored), as the WCAG contrast
// formula defines it, and the contrast ratio of two colours: 1 (equal) to 21 (black on white).
float RelativeLuminance(Color c);
float ContrastRatio(Color a, Color b);
// The lightest shade of `backdrop` (its colour scaled towards black, alpha 1) whose contrast against
// `backdrop` is at least `minContrast`, in whole 8-bit steps; black when not even black reaches it.
Color ContrastingShade(Color backdrop, float minContrast);

class TextOutline : public Component {
public:
    Color effectColor = Color::Black();
    float width = 4;  // how far the rim reaches past the glyphs, in the label's units
    // When set, effectColor follows this graphic's colour: ContrastingShade(its colour, minContrast).
    Ref<Graphic> backdrop;
    float minContrast = 4.5f;

    void LateUpdate() override;

private:
    Ref<Text> label_;
    std::string madeText_;
    Color madeFill_, madeRim_, madeBackdrop_;
    float madeWidth_ = -1;
    size_t madeQuads_ = 0;
};

}  // namespace engine
