#pragma once
// Sound through SDL_mixer. Each source has one channel for its clip (looping when the source loops)
// and any number of one-shot channels that overlap it. Mute turns a channel's volume to zero and
// leaves it playing, so unmuting picks the music up where the source's clock says it is.
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/Audio.h"

namespace engine::sdl {

class SdlAudioOutput : public AudioOutput {
public:
    // Opens the default audio device; nullptr (and the reason) when there is none. The caller keeps
    // the null output then.
    static std::unique_ptr<SdlAudioOutput> Open(std::string* error);
    // Loads SDL_mixer and its decoders (several milliseconds) on a thread of its own, so a window
    // start can open its window meanwhile; Open waits for it when it is not done. The thread is
    // joined when the returned object goes.
    static std::jthread LoadLibraryInBackground();
    ~SdlAudioOutput() override;

    void Play(AudioSource& source, const AudioClip& clip, double offset) override;
    void Stop(AudioSource& source) override;
    void SetMute(AudioSource& source, bool mute) override;
    void SetVolume(AudioSource& source, float volume) override;
    void PlayOneShot(AudioSource& source, const AudioClip& clip, float volume) override;
    void Forget(AudioSource& source) override;

    // What the mixer is doing for a source right now: is its clip on a channel, at which mixer
    // volume (0..128), and how many of its one-shots still sound.
    struct SourceState {
        bool playing = false;
        int volume = 0;
        int oneShots = 0;
    };
    SourceState Inspect(const AudioSource& source) const;

    // For the end of the process: destroying this output then halts every channel and frees the
    // sounds but leaves the device open (mixing silence) for the process's exit to close. Closing
    // it joins SDL's audio thread, which only notices at the end of its current period: up to a
    // buffer's length with a sound card, about 50 ms with SDL's silent driver.
    void KeepDeviceOpenAtExit();

    struct Impl;

private:
    explicit SdlAudioOutput(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::sdl
