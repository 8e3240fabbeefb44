#pragma once
// Background music on one source and overlapping effects on another, behind the music and sound
// switches. Callers reach it through AudioManager::instance and skip the call while there is none.
#include "engine/audio/Audio.h"
#include "game/GameCommon.h"

namespace tallowen {

class AudioManager : public Component {
public:
    static AudioManager* instance;

    bool music_on = true;
    bool sound_on = true;
    AudioClipPtr menuAudio;
    AudioClipPtr gameAudio;
    AudioClipPtr beep;
    AudioSource* audioSource = nullptr;  // the music source, on this object; taken at start
    AudioSource* sfxAudio = nullptr;     // the effects source (scene setting)

    void PlayGameAudio();
    void StopBackgroundMusic();
    void PlaySFX(const AudioClipPtr& clip);
    void PlayBeep();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace tallowen
