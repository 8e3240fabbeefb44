#pragma once
// Receives the links that open the game, the launch link and links that arrive while it runs,
// remembers the last one and reads its keyword: the text between its first "?" and the next one.
// For now every link is only logged; "whatsnew" is known but opens nothing yet. One lives for the
// whole run: a second copy destroys its own object as it wakes.
#include <string>

#include "game/GameCommon.h"
#include "game/framework/SceneSingleton.h"

namespace tallowen {

class DeepLinkManager : public Component, public SceneSingleton<DeepLinkManager> {
public:
    std::string deeplinkURL;  // the last link, or "[none]"

    void Awake() override;
    void OnDestroy() override;
    void Application_deepLinkActivated(const std::string& url);

private:
    int listener_ = 0;
};

}  // namespace tallowen
