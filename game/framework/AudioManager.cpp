#include "game/framework/AudioManager.h"

namespace tallowen {

AudioManager* AudioManager::instance = nullptr;

void AudioManager::Awake() { instance = this; }

void AudioManager::Start() { audioSource = GetComponent<AudioSource>(); }

void AudioManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void AudioManager::PlayGameAudio() {
    if (!audioSource) return;
    audioSource->clip = gameAudio;
    audioSource->Play();
}

void AudioManager::StopBackgroundMusic() {
    if (audioSource) audioSource->Stop();
}

void AudioManager::PlaySFX(const AudioClipPtr& clip) {
    if (!sound_on) return;
    if (!clip) {
        Debug::LogWarning("Cannot play as clip is null");
        return;
    }
    if (sfxAudio) sfxAudio->PlayOneShot(clip);
}

void AudioManager::PlayBeep() {
    if (sound_on && sfxAudio && beep) sfxAudio->PlayOneShot(beep);
}

}  // namespace tallowen
