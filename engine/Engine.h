#pragma once
// The frame loop. A backend reads its events into Input, then calls Step once per frame:
//   time advances -> a pending scene load -> canvases laid out -> real-time delays -> main-thread queue
//   -> Start, Update
//   -> routines -> LateUpdate -> GUI pass (OnGUI) -> draw -> end-of-frame routines -> deferred destruction.
#include <functional>

namespace engine {

class Engine {
public:
    static void Step(double realSeconds);
    // Called between LateUpdate and the end-of-frame routines, to draw the frame.
    static void SetDrawHook(std::function<void()> draw);
    // Destroys every object, stops every routine and zeroes the clock and input; registered
    // scenes stay registered. Tests call it between cases.
    static void Reset();
    // Tells every component that the application is quitting, once.
    static void NotifyQuit();
};

}  // namespace engine
