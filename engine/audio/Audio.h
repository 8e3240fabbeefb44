#pragma once
// Clips, audio sources and where their sound goes. A source keeps its own play position on the real
// clock, so a muted source keeps playing silently and resumes where it got to. The output (SDL mixer
// in a window, or the null output that records what played) only hears about changes.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;  // mono, -1..1
    // A clip that is silence throughout keeps only its length: megabytes of zeros for music nobody
    // can hear would cost a start more than anything else it makes. Outputs play nothing for it.
    size_t silentFrames = 0;
    size_t frames() const { return samples.empty() ? silentFrames : samples.size(); }
    float length() const { return sampleRate > 0 ? static_cast<float>(frames()) / sampleRate : 0; }
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioSource : public Component {
public:
    AudioClipPtr clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;

    void Play();  // the clip from its start
    void Stop();
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1);  // overlaps whatever plays
    bool isPlaying() const { return playing_; }
    float time() const { return static_cast<float>(position_); }  // seconds into the clip
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    void SetVolume(float v);

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool playing_ = false;
    bool mute_ = false;
    double position_ = 0;
};

struct AudioEvent {
    enum class Kind { Play, Stop, OneShot, Mute, Unmute };
    Kind kind;
    std::string source;  // the source's object path
    std::string clip;
    double realTime;
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void Play(AudioSource& source, const AudioClip& clip, double offset) = 0;
    virtual void Stop(AudioSource& source) = 0;
    virtual void SetMute(AudioSource& source, bool mute) = 0;
    virtual void SetVolume(AudioSource& source, float volume) = 0;
    virtual void PlayOneShot(AudioSource& source, const AudioClip& clip, float volume) = 0;
    virtual void Forget(AudioSource& source) = 0;  // the source is going away

    // The null output is installed until a backend installs another.
    static void Install(std::unique_ptr<AudioOutput> output);
    static AudioOutput& Current();
    // What was asked to sound, in order, whatever the output (tests read this): the most recent
    // kMaxRecordedEvents only, so a long session's record stays small.
    static constexpr size_t kMaxRecordedEvents = 1000;
    static const std::deque<AudioEvent>& events();
    static void ClearEvents();
    static void Record(AudioEvent::Kind kind, const AudioSource& source, const std::string& clip);
};

// Plays nothing; keeps the record only.
class NullAudioOutput : public AudioOutput {
public:
    void Play(AudioSource&, const AudioClip&, double) override {}
    void Stop(AudioSource&) override {}
    void SetMute(AudioSource&, bool) override {}
    void SetVolume(AudioSource&, float) override {}
    void PlayOneShot(AudioSource&, const AudioClip&, float) override {}
    void Forget(AudioSource&) override {}
};

}  // namespace engine
