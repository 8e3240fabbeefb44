#pragma once
// The UI kit's buttons ask a component of this kind, on the button's own object, to play their
// press and hover sounds. The game supplies the component (it knows whether sound is switched on).
#include "engine/Component.h"

namespace engine {

class ButtonSoundPlayer : public Component {
public:
    virtual void PlayPressedSound() = 0;
    virtual void PlayRolloverSound() = 0;
};

}  // namespace engine
