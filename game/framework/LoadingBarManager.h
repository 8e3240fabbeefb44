#pragma once
// The boot scene's loading bar: a filled image for how far the start-up has come and a label naming
// the step. Only the boot reports to it; once the boot scene is gone, reports change nothing.
#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameCommon.h"
#include "game/framework/SceneSingleton.h"

namespace tallowen {

class LoadingBarManager : public Component, public SceneSingleton<LoadingBarManager> {
public:
    Ref<engine::Image> progressBar;  // its fill amount is the progress, handed over unclamped
    Ref<engine::Text> progressText;

    // Shows one step and logs "LoadingBarManager: {progress} - \"{description}\"". Does nothing while
    // no bar is alive.
    void UpdateProgress(float progress, const std::string& progressDescription);

    void Awake() override { BecomeInstance(); }
};

}  // namespace tallowen
