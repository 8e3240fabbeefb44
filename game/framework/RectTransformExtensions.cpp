/*
 * Turns edge insets into a rectangle's offsets and sets its anchors and pivot. Each edge setter
 * changes one component of offsetMin or offsetMax and reads the other back, so the neighbouring
 * edge keeps its offset.
 */
#include "game/framework/RectTransformExtensions.h"

namespace tallowen {

void RectTransformExtensions::SetLeft(RectTransform* rt, float left) {
    rt->SetOffsetMin({left, rt->offsetMin().y});
}

void RectTransformExtensions::SetRight(RectTransform* rt, float right) {
    // Negated because offsets grow rightwards: an inset of 20 is stored as -20.
    rt->SetOffsetMax({-right, rt->offsetMax().y});
}

void RectTransformExtensions::SetTop(RectTransform* rt, float top) {
    rt->SetOffsetMax({rt->offsetMax().x, -top});
}

void RectTransformExtensions::SetBottom(RectTransform* rt, float bottom) {
    rt->SetOffsetMin({rt->offsetMin().x, bottom});
}

void RectTransformExtensions::Preset(RectTransform* rt, Vector2 point) {
    rt->anchorMin = point;
    rt->anchorMax = point;
    rt->pivot = point;
}

void RectTransformExtensions::SetAnchorAndPivot_StretchYX(RectTransform* rt) {
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 0.5f};
    // With the anchors at the parent's corners, zero offsets leave no margin.
    SetLeft(rt, 0);
    SetTop(rt, 0);
    SetRight(rt, 0);
    SetBottom(rt, 0);
}

}  // namespace tallowen
