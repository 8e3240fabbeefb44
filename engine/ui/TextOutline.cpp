#include "engine/ui/TextOutline.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
float Linear(float channel) {
    channel = Clamp01(channel);
    return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
}
}  // namespace

float RelativeLuminance(Color c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

float ContrastRatio(Color a, Color b) {
    float la = RelativeLuminance(a), lb = RelativeLuminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05f) / (lb + 0.05f);
}

Color ContrastingShade(Color backdrop, float minContrast) {
    auto shade = [&](float k) { return Color(backdrop.r * k, backdrop.g * k, backdrop.b * k, 1); };
    if (ContrastRatio(shade(0), backdrop) < minContrast) return Color::Black();
    // Contrast falls as the shade lightens: the lightest passing factor, to a 1/1024 step.
    float lo = 0, hi = 1;
    for (int i = 0; i < 10; ++i) {
        float mid = (lo + hi) / 2;
        (ContrastRatio(shade(mid), backdrop) >= minContrast ? lo : hi) = mid;
    }
    // Rounded down to whole 8-bit steps, so a drawn frame keeps the ratio instead of rounding lighter.
    Color c = shade(lo);
    for (float* channel : {&c.r, &c.g, &c.b}) *channel = std::floor(*channel * 255) / 255;
    return c;
}

void TextOutline::LateUpdate() {
    // The label is looked up once, not over the object's components every frame; a label
    // destroyed since is looked up again (components never move to another object).
    Text* label = label_.get();
    if (!label) {
        label = GetComponent<Text>();
        label_ = label;
    }
    if (!label) return;
    if (Graphic* b = backdrop.get(); b && !(b->color == madeBackdrop_)) {
        madeBackdrop_ = b->color;
        effectColor = ContrastingShade(b->color, minContrast);
    }
    const std::vector<CharQuad>& fill = label->quads();
    if (label->quadsEdited() && label->text == madeText_ && label->color == madeFill_ &&
        effectColor == madeRim_ && width == madeWidth_ && fill.size() == madeQuads_)
        return;
    madeText_ = label->text;
    madeFill_ = label->color;
    madeRim_ = effectColor;
    madeWidth_ = width;
    madeQuads_ = fill.size();

    static const Vector2 kDirections[] = {{1, 0},
                                          {-1, 0},
                                          {0, 1},
                                          {0, -1},
                                          {.7071f, .7071f},
                                          {-.7071f, .7071f},
                                          {.7071f, -.7071f},
                                          {-.7071f, -.7071f}};
    std::vector<CharQuad> drawn;
    drawn.reserve(fill.size() * 9);
    for (Vector2 d : kDirections)
        for (const CharQuad& q : fill) {
            if (!q.visible) continue;
            CharQuad rim = q;
            for (int k = 0; k < 4; ++k) {
                rim.corners[k].x += d.x * width;
                rim.corners[k].y += d.y * width;
                rim.colors[k] = effectColor;
                rim.colors[k].a *= q.colors[k].a;  // a fading label fades its rim with it
            }
            drawn.push_back(rim);
        }
    drawn.insert(drawn.end(), fill.begin(), fill.end());  // the label itself over its rim
    label->editableQuads() = std::move(drawn);
}

}  // namespace engine
