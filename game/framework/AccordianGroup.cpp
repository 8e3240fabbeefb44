/*
 * Sections join from their own Start, and each tap comes back through the listener added on
 * joining. Update waits for the list to match the child count, then opens one section and stops
 * working.
 */
#include "game/framework/AccordianGroup.h"

#include "game/framework/AccordianButton.h"

namespace tallowen {

void AccordianGroup::RegisterAccordianButton(AccordianButton* button) {
    if (!button) return;
    if (onlyOneCanOpen) button->HideContent();
    accordianButtonList.push_back(button);
    Ref<AccordianGroup> self(this);
    button->accordianOpenClosedEvent.AddListener([self](AccordianButton* b, bool open) {
        if (self) self->AccordianOpenClosedEvent(b, open);
    });
}

void AccordianGroup::Update() {
    if (!onlyOneCanOpen || initialized) return;
    // With three children and two joined sections this returns and tries again on the next update.
    if (transform()->childCount() != static_cast<int>(accordianButtonList.size())) return;
    // The section on the group's first child, whichever order the sections joined in.
    Transform* first = transform()->GetChild(0);
    auto* section = first ? first->gameObject()->GetComponent<AccordianButton>() : nullptr;
    if (section) section->ShowContent();
    initialized = true;
}

void AccordianGroup::AccordianOpenClosedEvent(AccordianButton* currButton, bool /*open*/) {
    if (!onlyOneCanOpen) return;
    // The tapped section is skipped, so tapping the open one leaves none open.
    for (auto& b : accordianButtonList)
        if (b && b.get() != currButton) b->HideContent();
}

}  // namespace tallowen
