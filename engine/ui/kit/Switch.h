#pragma once
// The UI kit's on/off switch. It lives on an object that also carries a Button: while the switch is
// enabled it listens to that button and flips itself on every click, before any listener added
// after it was enabled (so those read the new state). SetToggle changes state and look from code and
// calls no click listener.
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace engine {

class Image;

class Switch : public Component {
public:
    bool isOn = false;
    Ref<RectTransform> handle;  // the knob: left when off, right when on
    Ref<Image> background;      // tinted with the state's colour
    Color onColor{0.2f, 0.72f, 0.4f, 1};
    Color offColor{0.72f, 0.74f, 0.78f, 1};

    void SetToggle(bool on);
    void Toggle();  // what a click does

    void OnEnable() override;
    void OnDisable() override;

private:
    void UpdateLook();
    int listener_ = 0;
};

}  // namespace engine
