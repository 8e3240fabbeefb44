/*
 * Checks the anchor, pivot and edge helpers on UI objects made with GameObject::CreateUI. One test
 * runs the nine point presets through a table of function pointers, the other moves the edges of a
 * stretched child and reads its offsets and size back.
 */
#include <gtest/gtest.h>

#include "game/framework/RectTransformExtensions.h"

namespace tallowen {
namespace {

using X = RectTransformExtensions;

TEST(RectTransformExtensions, PresetsPutAnchorsAndPivotOnOnePoint) {
    struct Case {
        void (*op)(RectTransform*);
        Vector2 point;
    };
    const Case cases[] = {
        {X::SetAnchorAndPivot_topLeft, {0, 1}},      {X::SetAnchorAndPivot_topMiddle, {0.5f, 1}},
        {X::SetAnchorAndPivot_topRight, {1, 1}},     {X::SetAnchorAndPivot_middleLeft, {0, 0.5f}},
        {X::SetAnchorAndPivot_middle, {0.5f, 0.5f}}, {X::SetAnchorAndPivot_middleRight, {1, 0.5f}},
        {X::SetAnchorAndPivot_bottomLeft, {0, 0}},   {X::SetAnchorAndPivot_bottomMiddle, {0.5f, 0}},
        {X::SetAnchorAndPivot_bottomRight, {1, 0}}};
    for (const Case& c : cases) {
        auto* rt = GameObject::CreateUI("R")->rectTransform();
        c.op(rt);
        EXPECT_EQ(rt->anchorMin, c.point);
        EXPECT_EQ(rt->anchorMax, c.point);
        EXPECT_EQ(rt->pivot, c.point);
    }
}

TEST(RectTransformExtensions, EdgesSetOneCoordinateOfOneCornerAndStretchFillsTheParent) {
    auto* parent = GameObject::CreateUI("P")->rectTransform();
    parent->sizeDelta = {400, 300};
    auto* rt = GameObject::CreateUI("C", parent)->rectTransform();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->SetOffsetMin({5, 6});
    rt->SetOffsetMax({-7, -8});
    // The inset 10 goes to offsetMin.x as it is, while the top inset 20 goes to offsetMax.y as
    // -20; the other two coordinates must keep 6 and -7.
    X::SetLeft(rt, 10);
    X::SetTop(rt, 20);
    EXPECT_EQ(rt->offsetMin(), Vector2(10, 6));
    EXPECT_EQ(rt->offsetMax(), Vector2(-7, -20));
    X::SetRight(rt, 30);
    X::SetBottom(rt, 40);
    EXPECT_EQ(rt->offsetMin(), Vector2(10, 40));
    EXPECT_EQ(rt->offsetMax(), Vector2(-30, -20));
    // The anchors span the parent, so the width is 400 - 10 - 30.
    EXPECT_EQ(rt->rect().width, 360);

    // Starts from insets that give 360 by 240, so the full size shows that stretching clears them.
    X::SetAnchorAndPivot_StretchYX(rt);
    EXPECT_EQ(rt->rect().width, 400);
    EXPECT_EQ(rt->rect().height, 300);
    EXPECT_EQ(rt->pivot, Vector2(0.5f, 0.5f));
}

}  // namespace
}  // namespace tallowen
