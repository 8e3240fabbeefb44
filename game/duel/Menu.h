#pragma once
// The main menu panel with its two views: the full menu and the play options. Each show switches the
// items' objects on and off; an item listed in both views follows the later of the two switches.
#include <vector>

#include "game/GameCommon.h"

namespace tallowen {

class Menu : public Component {
public:
    std::vector<Ref<Transform>> fullMenuItems;  // scene setting
    std::vector<Ref<Transform>> playItems;      // scene setting

    // Full-view items on (in list order), then play items off.
    void ShowFullMenuItems();
    // Full-view items off, then play items on.
    void ShowPlayItems();

    void Start() override { ShowFullMenuItems(); }
};

}  // namespace tallowen
