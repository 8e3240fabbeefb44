/*
 * Every change of a section goes through Apply, which keeps the open flag, content, two markers
 * and layout height in step. Start joins the group before applying the flag, and a tap flips the
 * flag and then tells the listeners.
 */
#include "game/framework/AccordianButton.h"

#include "game/framework/AccordianGroup.h"

namespace tallowen {

void AccordianButton::Start() {
    if (accordianGroup) accordianGroup->RegisterAccordianButton(this);
    // Read after registering: a one-open group closes every section as it joins.
    if (open)
        ShowContent();
    else
        HideContent();
}

void AccordianButton::OnDestroy() {
    if (accordianGroup) accordianOpenClosedEvent.RemoveAllListeners();
}

void AccordianButton::Apply(bool show) {
    open = show;
    if (Content) Content->SetActive(show);
    if (OnTransform) OnTransform->gameObject()->SetActive(show);
    if (OffTransform) OffTransform->gameObject()->SetActive(!show);
    if (layoutElement)
        layoutElement->preferredHeight = show ? kOpenHeight : kClosedHeight;
    else
        Debug::LogError(Format("AccordianButton: \"{0}\" has no layout element", gameObject()->name()));
}

void AccordianButton::ShowContent() {
    Apply(true);
}

void AccordianButton::HideContent() {
    Apply(false);
}

void AccordianButton::OnPointerClick() {
    if (open)
        HideContent();
    else
        ShowContent();
    // Raised after the switch, so listeners get the new flag. ShowContent and HideContent raise
    // nothing themselves, which lets the group close sections without setting off further events.
    accordianOpenClosedEvent.Invoke(this, open);
}

bool AccordianButton::HandleScriptClick() {
    if (!IsInteractable()) return false;
    OnPointerClick();
    return true;
}

}  // namespace tallowen
