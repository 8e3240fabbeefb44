#pragma once
// A small state-machine-free animator: named states, each playing one clip on the animator's own
// object. A clip samples the object at a normalised time (0 at its start, 1 at its end) and carries
// events at clip times (seconds) that reach every component on the object that receives them.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"

namespace engine {

class GameObject;

// One event on a clip: at `time` seconds into the clip, `functionName` is delivered with its text
// parameter to the receivers on the animated object.
struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::string stringParameter;
};

// Components that want a clip's events implement this; the animator finds them on its own object.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const AnimationEvent& event) = 0;
};

struct AnimationClip {
    std::string name;
    float length = 1;   // seconds of game time; 0 plays the end pose at once
    bool loop = false;  // a looping clip starts over at its end and never finishes
    // Applies the pose at normalised time t (0..1) to the animated object. May be empty.
    std::function<void(GameObject& target, float t)> sample;
    std::vector<AnimationEvent> events;  // kept sorted by time by AddEvent

    void AddEvent(AnimationEvent event);
};
using AnimationClipPtr = std::shared_ptr<AnimationClip>;

class Animator : public Component {
public:
    // Adds or replaces a state; the clip is shared, so events added to it later are heard too.
    void AddState(const std::string& stateName, AnimationClipPtr clip);
    bool HasState(const std::string& stateName) const;
    // The clips of every state, in the order the states were added (a clip used twice, once).
    std::vector<AnimationClipPtr> clips() const;

    // Plays the state from its start: the start pose is applied and events at time 0 are delivered
    // before this returns. An unknown name logs a warning and changes nothing.
    void Play(const std::string& stateName);
    // Stops where it is; the pose stays as it was last sampled.
    void StopPlayback();
    bool isPlaying() const { return playing_; }
    const std::string& currentState() const { return current_; }
    float currentTime() const { return time_; }  // seconds into the current clip

    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    float GetFloat(const std::string& name) const;  // 0 when never set

    void Update() override;

private:
    void Deliver(const AnimationEvent& e);
    void FireBetween(const AnimationClip& clip, float from, float to, bool includeFrom);
    void Sample(const AnimationClip& clip);

    std::vector<std::pair<std::string, AnimationClipPtr>> states_;
    std::unordered_map<std::string, float> floats_;
    std::string current_;
    AnimationClipPtr clip_;
    float time_ = 0;
    bool playing_ = false;
};

}  // namespace engine
