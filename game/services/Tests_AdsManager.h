#pragma once
// A developer's panel over AdsManager, drawn with the immediate-mode GUI: hand the meta data to the
// SDK and start it, show a rewarded video or an interstitial, open the SDK's test suite (only once
// the manager has seen the SDK's start complete). Nothing in the game refers to it; the ads debug
// scene holds one.
#include "game/GameCommon.h"

namespace tallowen {

class Tests_AdsManager : public Component {
public:
    void OnGUI() override;
};

}  // namespace tallowen
