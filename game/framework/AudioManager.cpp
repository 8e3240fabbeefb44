#include "game/framework/AudioManager.h"

#include "game/framework/SaveHelper.h"

namespace tallowen {

namespace {
// The boot binds the save store before the game scene loads. Should a manager ever start without
// one, the switches stay as they are for this run rather than reading the store's "missing" value
// as off and silencing the game.
bool StoreBound() {
    return SaveHelper::_manager != nullptr;
}
}  // namespace

void AudioManager::Awake() {
    BecomeInstance();
}

void AudioManager::Start() {
    audioSource = GetComponent<AudioSource>();
    Init();
}

void AudioManager::OnDestroy() {
    LeaveInstance();
}

void AudioManager::Init() {
    if (StoreBound()) {
        music_on = SaveHelper::GetInt(SaveHelper::KEY_MUSIC_ON) == 1;
        sound_on = SaveHelper::GetInt(SaveHelper::KEY_SOUND_ON) == 1;
    } else {
        Debug::LogWarning("AudioManager: no save store is bound; the music and sound switches are not saved");
    }
    // Writing both back turns a stray stored value into a clean 0.
    MuteMusic(music_on);
    MuteSound(sound_on);
    PlayMenuAudio();
}

void AudioManager::MuteMusic(bool toggle) {
    if (StoreBound()) SaveHelper::Set(SaveHelper::KEY_MUSIC_ON, toggle ? 1 : 0);
    if (audioSource) audioSource->SetMute(!toggle);
    music_on = toggle;
}

void AudioManager::MuteSound(bool toggle) {
    if (StoreBound()) SaveHelper::Set(SaveHelper::KEY_SOUND_ON, toggle ? 1 : 0);
    sound_on = toggle;
}

void AudioManager::PlayMusic(const AudioClipPtr& clip) {
    if (!audioSource) return;
    audioSource->clip = clip;
    audioSource->Play();
}

void AudioManager::PlayMenuAudio() {
    PlayMusic(menuAudio);
}

void AudioManager::PlayGameAudio() {
    PlayMusic(gameAudio);
}

void AudioManager::StopBackgroundMusic() {
    if (audioSource) audioSource->Stop();
}

void AudioManager::PlaySFX(const AudioClipPtr& clip) {
    // The switch comes first: with sound off even an empty clip goes unremarked.
    if (!sound_on) return;
    if (!clip) {
        Debug::LogWarning("Cannot play as clip is null");
        return;
    }
    if (sfxAudio) sfxAudio->PlayOneShot(clip);
}

void AudioManager::PlayBeep() {
    if (sound_on && sfxAudio) sfxAudio->PlayOneShot(beep);
}

}  // namespace tallowen
