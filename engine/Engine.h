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
    // Destroys every object (with their OnDisable and OnDestroy), then the whole engine context:
    // clock, input, screen, scenes and their registrations, queues, log sinks, localisation, audio,
    // event system, clipboard, preferences store and the renderer's caches start afresh. Tests
    // call it between cases.
    static void Reset();
    // Tells every component that the application is quitting, once.
    static void NotifyQuit();
};

}  // namespace engine
