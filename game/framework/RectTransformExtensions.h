#pragma once
// Edge offsets and anchor/pivot presets for UI rectangles. Each preset puts both anchors and the
// pivot on one point of the parent; StretchYX makes the rectangle fill its parent.
#include "game/GameCommon.h"

namespace tallowen {

class RectTransformExtensions {
public:
    RectTransformExtensions() = delete;
    static void SetLeft(RectTransform* rt, float left);
    static void SetRight(RectTransform* rt, float right);
    static void SetTop(RectTransform* rt, float top);
    static void SetBottom(RectTransform* rt, float bottom);

    static void SetAnchorAndPivot_topLeft(RectTransform* rt) { Preset(rt, {0, 1}); }
    static void SetAnchorAndPivot_topMiddle(RectTransform* rt) { Preset(rt, {0.5f, 1}); }
    static void SetAnchorAndPivot_topRight(RectTransform* rt) { Preset(rt, {1, 1}); }
    static void SetAnchorAndPivot_middleLeft(RectTransform* rt) { Preset(rt, {0, 0.5f}); }
    static void SetAnchorAndPivot_middle(RectTransform* rt) { Preset(rt, {0.5f, 0.5f}); }
    static void SetAnchorAndPivot_middleRight(RectTransform* rt) { Preset(rt, {1, 0.5f}); }
    static void SetAnchorAndPivot_bottomLeft(RectTransform* rt) { Preset(rt, {0, 0}); }
    static void SetAnchorAndPivot_bottomMiddle(RectTransform* rt) { Preset(rt, {0.5f, 0}); }
    static void SetAnchorAndPivot_bottomRight(RectTransform* rt) { Preset(rt, {1, 0}); }
    static void SetAnchorAndPivot_StretchYX(RectTransform* rt);

private:
    static void Preset(RectTransform* rt, Vector2 point);
};

}  // namespace tallowen
