#pragma once
// The screen-transition effect: Play() covers the screen with a full-screen fade, loads the scene
// configured on it behind the cover, then uncovers the new scene and removes itself. It runs on real
// time, so a paused game (time scale 0) still changes scenes. The cover is an object of its own that
// survives the load; the effect's own object may go with the old scene. Once the new scene has
// drawn under the cover it logs "ScreenTransition: {scene} shown" and lets taps through while the
// cover fades away: from then on the player can use it.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace platform {

class ScreenTransition : public engine::Component {
public:
    std::string sceneName;  // the scene loaded when played
    // Covering is quick and uncovering slow: the player waits for the cover to close, but can already
    // tap the new scene while it opens.
    float fadeInSeconds = 0.1f;    // real seconds
    float fadeOutSeconds = 0.25f;  // real seconds
    engine::Color color{0.08f, 0.09f, 0.12f, 1};
    int sortingOrder = 30;  // above popups and the framework's overlay

    // Starts the transition; a second Play while one runs is ignored.
    void Play();
    bool playing() const { return playing_; }

    // The cover object's name while a transition runs.
    static constexpr const char* kCoverName = "ScreenTransitionCover";

private:
    bool playing_ = false;
};

}  // namespace platform
