#pragma once
#include "engine/Component.h"

namespace engine {

// Fades and blocks a whole subtree: its alpha multiplies every graphic below it.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace engine
