/*
 * Holds a number within a range and mirrors it in a handle and a fill bar. Pointer positions,
 * script clicks and direct calls all pass through Set, which constrains the value, moves the
 * visuals and then notifies.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"

namespace engine {

float Slider::Constrain(float v) const {
    // The range may be given backwards, so the bounds are sorted before clamping.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    // Also works for a reversed range: from 10 down to 0, the value 2.5 gives 0.75.
    return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::Set(float v, bool notify) {
    float next = Constrain(v);
    if (next == value_) return;
    value_ = next;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::StepForward() {
    float hi = std::max(minValue, maxValue), lo = std::min(minValue, maxValue);
    float step = wholeNumbers ? 1.0f : (hi - lo) / 10;
    // At the top it wraps to the bottom: on 0 to 1, 0.95 steps to 1 and the next step gives 0.
    if (value_ >= hi)
        SetValue(lo);
    else
        SetValue(std::min(value_ + step, hi));
}

bool Slider::HandleScriptClick() {
    if (!IsInteractable()) return false;
    StepForward();
    return true;
}

void Slider::SetHandle(RectTransform* handle) {
    handle_ = handle;
    if (!handle) return;
    auto* h = handle->gameObject()->GetComponent<SliderHandle>();
    if (!h) h = handle->gameObject()->AddComponent<SliderHandle>();
    // The handle's object needs this link back to its slider.
    h->slider = this;
    UpdateVisuals();
}

void Slider::SetFromPointer(Vector2 screen) {
    // The track is the handle's parent when there is a handle, else the slider itself.
    RectTransform* track = gameObject()->rectTransform();
    if (handle_ && handle_->parent()) {
        if (auto* p = dynamic_cast<RectTransform*>(handle_->parent())) track = p;
    }
    if (!track) return;
    Vector3 c[4];
    track->GetWorldCorners(c);
    float left = std::min(c[0].x, c[2].x), right = std::max(c[0].x, c[2].x);
    // A track without width has no position to read and would divide by zero.
    if (right - left <= 0) return;
    // On a track from 100 to 300, a pointer at 150 gives 0.25, which is 2 in a range of 0 to 8.
    float t = Clamp01((screen.x - left) / (right - left));
    SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    if (auto* h = handle_.get()) {
        // Both anchors share one x, so the handle sits at that fraction of its parent's width and
        // follows when the parent is resized.
        h->anchorMin.x = h->anchorMax.x = t;
        h->anchoredPosition.x = 0;
    }
    if (auto* f = fillRect.get()) {
        f->anchorMin.x = 0;
        // The fill stretches between anchors 0 and t; with sizeDelta zero, its width is exactly
        // that share of the parent.
        f->anchorMax.x = t;
        f->anchoredPosition.x = 0;
        f->sizeDelta.x = 0;
    }
}

}  // namespace engine
