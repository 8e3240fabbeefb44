/*
 * Sets up drawing without a window, so a test can place coloured images on a canvas, render them
 * to a picture in memory and compare single pixels. SetUp installs the headless renderer and makes
 * the main canvas before the test body runs. Tests then add images, call Render for a picture of
 * the scene as it stands, and hand that to ColorNear.
 */
#pragma once
// A canvas to draw on, with helpers that place coloured rectangles by screen pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Transform.h"
#include "engine/backends/sdl/SoftwareTarget.h"
#include "engine/backends/sdl/TextLayout.h"
#include "engine/ui/Image.h"

namespace render_test {

using namespace engine;

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdl::InstallHeadlessRendering();
        canvas = MakeCanvas("Canvas", {540, 960});
    }

    static Canvas* MakeCanvas(const std::string& name, Vector2 reference, int sortingOrder = 0) {
        GameObject* go = GameObject::CreateUI(name);
        auto* c = go->AddComponent<Canvas>();
        c->referenceResolution = reference;
        c->sortingOrder = sortingOrder;
        // The canvas gets its rectangle at once, without waiting for a frame, so children can be
        // placed on it straight away.
        c->UpdateRect();
        return c;
    }

    // An object whose rectangle is (x, y, w, h) in canvas units from the bottom-left of `parent`.
    static RectTransform* Place(const std::string& name, Transform* parent, Rect r) {
        RectTransform* rt = GameObject::CreateUI(name, parent)->rectTransform();
        // Both anchors in one point make sizeDelta the full size, and with the pivot in the same
        // corner anchoredPosition is the bottom-left corner itself.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.width, r.height};
        return rt;
    }

    Image* AddImage(const std::string& name, Rect r, Color c, Transform* parent = nullptr) {
        auto* img =
            Place(name, parent ? parent : canvas->transform(), r)->gameObject()->AddComponent<Image>();
        img->color = c;
        return img;
    }

    sdl::Picture Render() {
        sdl::Picture p;
        std::string why;
        EXPECT_TRUE(sdl::RenderToPicture(p, &why)) << why;
        return p;
    }

    Canvas* canvas = nullptr;
};

inline ::testing::AssertionResult ColorNear(const sdl::Picture& p, int x, int y, Color want,
                                            float tolerance = 3.0f / 255) {
    // Alpha is not compared. Each colour channel may be off by about 3 steps of 255, which leaves
    // room for rounding in blending: 126 passes for a wanted 128, 120 does not.
    Color got = p.AtScreen(x, y);
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is (" << got.r * 255 << ", " << got.g * 255 << ", "
           << got.b * 255 << "), wanted (" << want.r * 255 << ", " << want.g * 255 << ", " << want.b * 255
           << ")";
}

}  // namespace render_test
