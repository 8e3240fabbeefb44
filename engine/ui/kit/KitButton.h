#pragma once
// The UI kit's button: a Button that first asks the ButtonSoundPlayer on its own object (when there
// is one) to play the press sound, then calls its click listeners.
#include "engine/ui/Button.h"

namespace engine {

class KitButton : public Button {
protected:
    void OnPressed() override;
};

// Closes the popup this object sits in when the Button on this object is clicked: the close
// control a template carries itself. Connected while enabled.
class PopupCloser : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;

private:
    int listener_ = 0;
};

}  // namespace engine
