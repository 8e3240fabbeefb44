#pragma once
// The accordion list, on the object whose children are the sections. With onlyOneCanOpen, tapping a
// section closes every other one, and the first child's section opens once all children have joined
// (a child that is not a section keeps that from ever happening).
#include <vector>

#include "game/GameCommon.h"

namespace tallowen {

class AccordianButton;

class AccordianGroup : public Component {
public:
    bool onlyOneCanOpen = true;
    std::vector<Ref<AccordianButton>> accordianButtonList;  // in joining order
    bool initialized = false;

    void RegisterAccordianButton(AccordianButton* button);
    void AccordianOpenClosedEvent(AccordianButton* currButton, bool open);
    void Update() override;
};

}  // namespace tallowen
