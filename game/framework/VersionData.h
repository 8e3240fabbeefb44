#pragma once
// Shows the build's version text on the label of its own object when it starts.
#include "engine/ui/Text.h"
#include "game/GameCommon.h"

namespace tallowen {

class VersionData : public Component {
public:
    Ref<engine::Text> versionTxt;
    void Start() override;
};

}  // namespace tallowen
