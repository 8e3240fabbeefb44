#pragma once
// The UI kit's toast launcher: shows a short message panel, made from a template, on a canvas. The
// panel slides (or fades) in at the chosen screen position, stays `duration` seconds and goes away
// by itself. With `useQueue` toasts wait for the one before them; without it they show at once.
// The template's labels named "Title" and "Message" (anywhere under it) get the texts.
#include <deque>
#include <string>

#include "engine/Canvas.h"
#include "engine/Object.h"
#include "engine/Prefab.h"
#include "engine/Routine.h"

namespace engine {

class ToastLauncher : public Component {
public:
    enum class Animation { SlideFromTop, SlideFromBottom, Fade };
    enum class Position { TopMiddle, Middle, BottomMiddle };

    Ref<Canvas> canvas;
    Prefab toastTemplate;
    std::string title;
    std::string message;
    Animation animation = Animation::SlideFromTop;
    Position position = Position::TopMiddle;
    float duration = 1;  // seconds fully shown
    float transitionSeconds = 0.25f;
    bool useQueue = false;

    // Shows a toast with the current template, title and message (or queues it).
    void Show();
    int waitingCount() const { return static_cast<int>(queue_.size()); }
    int shownCount() const { return shown_; }

private:
    struct Entry {
        Prefab templ;
        std::string title, message;
        Animation animation;
        Position position;
        float duration;
    };
    Routine Run(Entry e);
    Routine RunQueue();
    std::deque<Entry> queue_;
    bool queueRunning_ = false;
    int shown_ = 0;
};

}  // namespace engine
