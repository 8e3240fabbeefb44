/*
 * Keeps the play state of audio sources and passes their changes to one installed output, logging
 * most of them as events first. The output and the event log are shared through EngineContext.
 * Update moves a source's position by frame time without asking the output.
 */
#include "engine/audio/Audio.h"

#include <cmath>

#include "engine/EngineContext.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace engine {

namespace {
struct AudioState {
    std::unique_ptr<AudioOutput> output = std::make_unique<NullAudioOutput>();
    std::deque<AudioEvent> events;
};
std::unique_ptr<AudioOutput>& Output() {
    return EngineContext::State<AudioState>().output;
}
std::deque<AudioEvent>& Events() {
    return EngineContext::State<AudioState>().events;
}
}  // namespace

void AudioOutput::Install(std::unique_ptr<AudioOutput> output) {
    // A null argument installs the silent output, so Current has an object to return.
    Output() = output ? std::move(output) : std::make_unique<NullAudioOutput>();
}
AudioOutput& AudioOutput::Current() {
    return *Output();
}
const std::deque<AudioEvent>& AudioOutput::events() {
    return Events();
}
void AudioOutput::ClearEvents() {
    Events().clear();
}
void AudioOutput::Record(AudioEvent::Kind kind, const AudioSource& source, const std::string& clip) {
    auto& events = Events();
    events.push_back({kind, source.gameObject() ? source.gameObject()->path() : std::string(), clip,
                      Time::realtimeSinceStartupAsDouble()});
    // A long session plays sounds without end; the record keeps only the recent past.
    while (events.size() > kMaxRecordedEvents) events.pop_front();
}

void AudioSource::Awake() {
    if (playOnAwake && clip) Play();
}

void AudioSource::Play() {
    position_ = 0;
    if (!clip) {
        // Playing nothing must silence whatever this source was playing before.
        if (playing_) AudioOutput::Current().Stop(*this);
        playing_ = false;
        return;
    }
    playing_ = true;
    AudioOutput::Record(AudioEvent::Kind::Play, *this, clip->name);
    AudioOutput::Current().Play(*this, *clip, 0);
}

void AudioSource::Stop() {
    if (!playing_) return;
    playing_ = false;
    position_ = 0;
    AudioOutput::Record(AudioEvent::Kind::Stop, *this, clip ? clip->name : std::string());
    AudioOutput::Current().Stop(*this);
}

void AudioSource::PlayOneShot(const AudioClipPtr& c, float volumeScale) {
    if (!c) return;
    // One-shots leave playing_ and position_ alone, so isPlaying does not report them.
    AudioOutput::Record(AudioEvent::Kind::OneShot, *this, c->name);
    AudioOutput::Current().PlayOneShot(*this, *c, volume * volumeScale);
}

void AudioSource::SetMute(bool m) {
    if (mute_ == m) return;
    mute_ = m;
    AudioOutput::Record(m ? AudioEvent::Kind::Mute : AudioEvent::Kind::Unmute, *this, clip ? clip->name : "");
    AudioOutput::Current().SetMute(*this, m);
}

void AudioSource::SetVolume(float v) {
    volume = v;
    AudioOutput::Current().SetVolume(*this, v);
}

void AudioSource::Update() {
    if (!playing_ || !clip) return;
    // Unscaled time keeps the position moving when game time is slowed or paused.
    position_ += Time::unscaledDeltaTime();
    double len = clip->length();
    if (position_ >= len) {
        if (loop && len > 0) {
            // Carries the overshoot into the next round: 10.2 s in a 10 s clip becomes 0.2. An
            // empty clip ends even when looping, as fmod by zero gives NaN.
            position_ = std::fmod(position_, len);
        } else {
            // A clip that runs out records no Stop event and makes no call to the output.
            playing_ = false;
            position_ = 0;
        }
    }
}

void AudioSource::OnDisable() {
    // Stop resets the position, so enabling the source again does not resume the clip.
    if (playing_) Stop();
}

void AudioSource::OnDestroy() {
    // Runs even when nothing plays; World's teardown calls OnDisable first, so a playing source
    // has been stopped by then.
    AudioOutput::Current().Forget(*this);
}

}  // namespace engine
