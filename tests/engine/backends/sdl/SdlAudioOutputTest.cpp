// SDL_mixer output on SDL's silent audio driver: clips sound on channels, mute keeps them going.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/GameObject.h"
#include "engine/audio/Audio.h"
#include "engine/backends/sdl/SdlAudioOutput.h"

namespace {

using namespace engine;

// Plays generated tones through the SDL_mixer output and checks what Inspect reports for each
// source. The fixture hands the opened output to AudioOutput, the tests drive AudioSource objects,
// and the results are read back through the pointer the fixture kept. Tone builds a square wave
// that flips every 50 samples, about 220 Hz at 22050 samples a second.
AudioClipPtr Tone(const char* name, float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = 22050;  // not the device's rate: converted on the way in
    clip->samples.resize(static_cast<size_t>(seconds * 22050));
    for (size_t i = 0; i < clip->samples.size(); ++i) clip->samples[i] = (i / 50) % 2 ? 0.3f : -0.3f;
    return clip;
}

class SdlAudio : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before Open, because SDL reads the variable when its audio starts; the 1
        // replaces a value already in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string why;
        auto opened = sdl::SdlAudioOutput::Open(&why);
        if (!opened) GTEST_SKIP() << "no audio output: " << why;
        // Taken before the move below empties opened. Ownership goes to Install, so this pointer
        // must not be used after TearDown.
        out = opened.get();
        AudioOutput::Install(std::move(opened));
    }
    void TearDown() override { AudioOutput::Install(nullptr); }
    sdl::SdlAudioOutput* out = nullptr;
};

TEST_F(SdlAudio, MusicAndOneShotsOverlapAndMuteKeepsPlaying) {
    auto* source = GameObject::Create("Music")->AddComponent<AudioSource>();
    source->clip = Tone("loop", 2);
    source->loop = true;
    source->Play();
    auto st = out->Inspect(*source);
    EXPECT_TRUE(st.playing);
    // 128 is SDL_mixer's full volume, so the 0.5 set further down reads back as 64.
    EXPECT_EQ(st.volume, 128);

    // Each lasts a second, so both are still sounding when they are counted, even after Stop.
    source->PlayOneShot(Tone("beep", 1), 0.5f);
    source->PlayOneShot(Tone("pull", 1), 0.5f);
    st = out->Inspect(*source);
    EXPECT_TRUE(st.playing);
    EXPECT_EQ(st.oneShots, 2);

    source->SetMute(true);
    st = out->Inspect(*source);
    EXPECT_TRUE(st.playing);  // silent, not stopped
    EXPECT_EQ(st.volume, 0);
    source->SetMute(false);
    EXPECT_EQ(out->Inspect(*source).volume, 128);
    source->SetVolume(0.5f);
    EXPECT_EQ(out->Inspect(*source).volume, 64);

    source->Stop();
    st = out->Inspect(*source);
    EXPECT_FALSE(st.playing);
    EXPECT_EQ(st.oneShots, 2);  // one-shots finish on their own
}

TEST_F(SdlAudio, EmptyClipsAndDestroyedSourcesAreHarmless) {
    auto* source = GameObject::Create("Sfx")->AddComponent<AudioSource>();
    source->clip = std::make_shared<AudioClip>();  // no samples
    source->Play();
    EXPECT_FALSE(out->Inspect(*source).playing);
    source->clip = Tone("loop", 1);
    source->loop = true;
    source->Play();
    // Called directly while the source is still alive, so the same object can be inspected
    // afterwards.
    out->Forget(*source);
    EXPECT_FALSE(out->Inspect(*source).playing);
}

}  // namespace
