#pragma once
// Keeps its object, with everything under it, alive across scene loads until the run ends.
#include "game/GameCommon.h"

namespace tallowen {

class DontDestroy : public Component {
public:
    void Start() override { DontDestroyOnLoad(gameObject()); }
};

}  // namespace tallowen
