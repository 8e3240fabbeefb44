#pragma once
// Puts a fixed title on a label when it wakes; an empty title clears the label.
#include <string>

#include "engine/ui/Text.h"
#include "game/GameCommon.h"

namespace tallowen {

class SetTitle : public Component {
public:
    std::string title;
    Ref<engine::Text> titleText;
    void Awake() override {
        if (titleText) titleText->text = title;
    }
};

}  // namespace tallowen
