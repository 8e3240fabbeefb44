#pragma once
// A value between minValue and maxValue, optionally whole numbers. Listeners hear about a new value
// only when it actually changes. A pointer press or drag on the slider sets the value from the
// pointer's x; a script click on the slider or its handle steps it up one notch, wrapping to the
// minimum after the maximum, so scripts can reach every value with clicks alone.
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/ui/Listeners.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Slider : public Selectable {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Listeners<float> onValueChanged;
    Ref<RectTransform> fillRect;  // optional: stretched from the left edge up to the value

    float value() const { return value_; }
    float normalizedValue() const;
    // Clamped to the range (and rounded when whole numbers); listeners run only on a change.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // One notch up (1 for whole numbers, a tenth of the range otherwise), wrapping past the maximum.
    void StepForward();

    // The knob: placed at the value along its parent's width, and clickable by scripts.
    void SetHandle(RectTransform* handle);
    RectTransform* handleRect() const { return handle_.get(); }

    void OnPointerPress(Vector2 screen) override { SetFromPointer(screen); }
    void OnPointerDrag(Vector2 screen) override { SetFromPointer(screen); }
    bool HandleScriptClick() override;
    void LateUpdate() override { UpdateVisuals(); }
    void OnEnable() override { UpdateVisuals(); }

private:
    float Constrain(float v) const;
    void Set(float v, bool notify);
    void SetFromPointer(Vector2 screen);
    void UpdateVisuals();
    float value_ = 0;
    Ref<RectTransform> handle_;
};

// Sits on a slider's handle so `click .../Handle` works like clicking the slider.
class SliderHandle : public Component {
public:
    Ref<Slider> slider;
    bool HandleScriptClick() override { return slider && slider->HandleScriptClick(); }
};

}  // namespace engine
