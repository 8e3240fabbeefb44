#pragma once
// The press and hover sounds of a kit button, played on the audio source on the button's own object.
// Silent while a live AudioManager has its sound switch off; with no AudioManager around (before
// the game scene) the sounds always play.
#include "engine/audio/Audio.h"
#include "engine/ui/ButtonSoundPlayer.h"
#include "game/GameCommon.h"

namespace tallowen {

class ButtonSounds : public engine::ButtonSoundPlayer {
public:
    AudioClipPtr pressedSound;     // on click (scene setting)
    AudioClipPtr rolloverSound;    // on pointer entry (scene setting)
    Ref<AudioSource> audioSource;  // the source on this object, taken when the component wakes

    // Put the clip on the source and play it from its start, restarting it if it was playing.
    void PlayPressedSound() override;
    void PlayRolloverSound() override;

    void Awake() override;

private:
    void Play(const AudioClipPtr& clip);
};

}  // namespace tallowen
