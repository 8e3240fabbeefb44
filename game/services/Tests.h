#pragma once
// A developer's key in the debug scene: T loads the label "theme1" through the remote asset loader
// and logs its progress and outcome. It has no effect on the game; each press starts one more load.
#include "game/GameCommon.h"

namespace tallowen {

class Tests : public Component {
public:
    static constexpr const char* kLabel = "theme1";
    static constexpr const char* kCacheFileName =
        "93053D4F0F498CA012E38A9EC837B0B2C7B2E2B0E8AC04C11D8F706B6A3E52F1";

    void Update() override;
};

}  // namespace tallowen
