#pragma once
// The root of a UI tree. Its rectangle covers the screen, scaled from a reference resolution so UI
// units are the same on every window size: one canvas unit is one pixel at the reference size.
// World positions of UI objects are screen pixels (origin bottom-left).
//
// Two ways to pick the scale. MatchWidthOrHeight blends the width's and the height's scale, so a
// window of another shape than the reference cuts off part of the reference rectangle. Expand takes
// the smaller of the two, so the whole reference rectangle is always on screen and the canvas grows
// past it along the window's longer side: a portrait layout in a landscape window keeps its full
// height, with room to the left and right; stretched children (backgrounds) still fill the window.
#include <cmath>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Canvas : public Component {
public:
    enum class ScaleMode { MatchWidthOrHeight, Expand };

    Vector2 referenceResolution{1080, 1920};
    ScaleMode scaleMode = ScaleMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;  // 0: scale by width, 1: by height, between: geometric blend
    int sortingOrder = 0;

    float scaleFactor() const;
    // Places the canvas over the screen as it is now; the frame loop does this every frame.
    void UpdateRect();
    static void UpdateAll();
    // Enabled canvases, in the order they were enabled.
    static const std::vector<Canvas*>& all();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float WorkOutScale(float w, float h) const;
    // What the kept scale was worked out from (NaN at first, so nothing matches it): the screen
    // size, the reference size, the mode and the blend.
    struct ScaleInputs {
        float w, h, refW, refH, mode, match;
    };
    mutable ScaleInputs scaleFrom_{NAN, NAN, NAN, NAN, NAN, NAN};
    mutable float scale_ = 1;
};

}  // namespace engine
