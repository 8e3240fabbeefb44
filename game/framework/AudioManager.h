#pragma once
// Background music on one source and overlapping effects on another, behind the music and sound
// switches. The switches live in the save keys "music_on" and "sound_on" so they survive restarts.
// Callers reach the manager through AudioManager::instance and skip the call while there is none.
// Main thread only.
#include "engine/audio/Audio.h"
#include "game/GameCommon.h"
#include "game/framework/SceneSingleton.h"

namespace tallowen {

class AudioManager : public Component, public SceneSingleton<AudioManager> {
public:
    // The manager that woke last; reads as none once it is destroyed.

    bool music_on = true;
    bool sound_on = true;  // ButtonSounds reads it too
    AudioClipPtr menuAudio;
    AudioClipPtr gameAudio;
    AudioClipPtr beep;
    Ref<AudioSource> audioSource;  // the music source, on this object; taken at start
    Ref<AudioSource> sfxAudio;     // the effects source (scene setting)

    // Reads both switches from the save store (anything but 1 is off), applies and saves them, and
    // starts the menu music. Runs at start.
    void Init();
    // Despite the names both take the new on-state: true switches music / effects on. Muted music
    // keeps playing silently, so switching it back on continues the clip where it has got to.
    void MuteMusic(bool toggle);
    void MuteSound(bool toggle);  // effects already playing are not cut off

    // Set the clip on the music source and play it from its start; muting stays as it was.
    void PlayMenuAudio();
    void PlayGameAudio();
    void StopBackgroundMusic();
    // One effect on the effects source, overlapping what plays; nothing while sound is off.
    void PlaySFX(const AudioClipPtr& clip);
    void PlayBeep();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void PlayMusic(const AudioClipPtr& clip);
};

}  // namespace tallowen
