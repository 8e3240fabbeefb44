#pragma once
// One entry of the popup service's template list, filled in by the scene.
#include "game/GameCommon.h"
#include "game/framework/PopupType.h"

namespace tallowen {

struct PopupData {
    PopupType type = PT_INFO;
    // The popup template: its root carries the UI kit's Popup, and under it the named controls its
    // opener looks up. (`template` itself is a C++ keyword.)
    Prefab template_;
};

}  // namespace tallowen
