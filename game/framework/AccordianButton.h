#pragma once
// One section of an accordion list: a tap shows or hides its content and switches its height in the
// parent's layout between open (580) and closed (180). See AccordianGroup for the one-open rule.
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Listeners.h"
#include "engine/ui/Selectable.h"
#include "game/GameCommon.h"

namespace tallowen {

class AccordianButton;
class AccordianGroup;

// Raised after each tap with the section and its new open flag.
using AccordianOpenClosedEvent = Listeners<AccordianButton*, bool>;

class AccordianButton : public Selectable {
public:
    static constexpr float kOpenHeight = 580;
    static constexpr float kClosedHeight = 180;

    Ref<Transform> OnTransform;   // shown while open
    Ref<Transform> OffTransform;  // shown while closed
    Ref<AccordianGroup> accordianGroup;
    Ref<GameObject> Content;
    bool open = true;
    Ref<LayoutElement> layoutElement;  // required
    AccordianOpenClosedEvent accordianOpenClosedEvent;

    void Start() override;
    void OnDestroy() override;

    void ShowContent();
    void HideContent();
    void OnPointerClick();

    void OnPointerPress(Vector2) override { OnPointerClick(); }
    bool HandleScriptClick() override;

private:
    void Apply(bool show);
};

}  // namespace tallowen
