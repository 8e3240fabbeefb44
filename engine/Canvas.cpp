/*
 * Fits root canvases to the screen and keeps the list of enabled ones. UpdateAll walks that list;
 * for each canvas UpdateRect takes the scale from scaleFactor and sets a size that, multiplied by
 * the scale, gives the screen size again. The scale is worked out anew only when the screen size
 * or a scaling setting has changed.
 */
#include "engine/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/EngineContext.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

namespace engine {

namespace {
struct CanvasRegistry {
    std::vector<Canvas*> canvases;
};
std::vector<Canvas*>& Registry() {
    return EngineContext::State<CanvasRegistry>().canvases;
}
}  // namespace

float Canvas::scaleFactor() const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // Asked every frame with the same screen and settings: the last answer is kept with what it
    // was worked out from.
    const ScaleInputs in{w,
                         h,
                         referenceResolution.x,
                         referenceResolution.y,
                         static_cast<float>(scaleMode),
                         matchWidthOrHeight};
    // Comparing bytes works because the struct is six floats with no padding, which is also why
    // the mode is stored as a float. A member of another size could bring in padding bytes that
    // spoil the match.
    if (std::memcmp(&in, &scaleFrom_, sizeof in) == 0) return scale_;
    scaleFrom_ = in;
    scale_ = WorkOutScale(w, h);
    return scale_;
}

float Canvas::WorkOutScale(float w, float h) const {
    // Guards the divisions and logarithms below against a zero or negative reference size.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    if (scaleMode == ScaleMode::Expand) return std::min(w / referenceResolution.x, h / referenceResolution.y);
    // Blending logarithms gives a geometric mean. A 1080 by 960 screen with the default reference
    // has logs 0 and -1; a match of 0.5 gives 2^-0.5, about 0.71, where Expand would give 0.5.
    float logW = std::log2(w / referenceResolution.x);
    float logH = std::log2(h / referenceResolution.y);
    return std::pow(2.0f, logW + (logH - logW) * Clamp01(matchWidthOrHeight));
}

void Canvas::UpdateRect() {
    auto* rt = gameObject()->rectTransform();
    if (!rt || transform()->parent()) return;  // nested canvases follow their parent's layout
    float s = scaleFactor();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    rt->pivot = {0.5f, 0.5f};
    // At 540 by 960 and scale 0.5 this is 1080 by 1920 units, which the local scale below brings
    // back to the screen's size.
    rt->sizeDelta = {w / s, h / s};
    rt->anchoredPosition = {w / 2, h / 2};
    rt->SetLocalScale({s, s, s});
}

void Canvas::UpdateAll() {
    // Walks the live list, so nothing UpdateRect calls may enable or disable a canvas.
    for (Canvas* c : Registry()) c->UpdateRect();
}

const std::vector<Canvas*>& Canvas::all() {
    return Registry();
}

void Canvas::Awake() {
    UpdateRect();
}
void Canvas::OnEnable() {
    Registry().push_back(this);
    // The screen may have changed size while the canvas was disabled and UpdateAll passed it by.
    UpdateRect();
}
void Canvas::OnDisable() {
    std::erase(Registry(), this);
}

}  // namespace engine
