/*
 * Takes the audio source from its own object on waking and sends both sounds through one private
 * Play, which drops the request when there is no source.
 */
#include "game/framework/ButtonSounds.h"

#include "game/framework/AudioManager.h"

namespace tallowen {

void ButtonSounds::Awake() {
    audioSource = GetComponent<AudioSource>();
}

void ButtonSounds::PlayPressedSound() {
    Play(pressedSound);
}

void ButtonSounds::PlayRolloverSound() {
    Play(rolloverSound);
}

void ButtonSounds::Play(const AudioClipPtr& clip) {
    if (AudioManager* am = AudioManager::instance.get(); am && !am->sound_on) return;
    if (!audioSource) return;
    audioSource->clip = clip;
    audioSource->Play();
}

}  // namespace tallowen
