#include "engine/Engine.h"

#include <vector>

#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/EngineContext.h"
#include "engine/Gui.h"
#include "engine/Input.h"
#include "engine/MainThreadQueue.h"
#include "engine/SceneManager.h"
#include "engine/Task.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace engine {

namespace {
struct Timer {
    double at;
    TaskSource<> source;
};
struct EngineState {
    std::function<void()> draw;
    std::vector<Timer> timers;
};
EngineState& E() {
    return EngineContext::State<EngineState>();
}

void RunTimers() {
    auto& t = E().timers;
    if (t.empty()) return;
    double now = Time::realtimeSinceStartupAsDouble();
    std::vector<Timer> due, keep;
    for (auto& timer : t) (now >= timer.at - 1e-6 ? due : keep).push_back(timer);
    t = std::move(keep);
    for (auto& timer : due) timer.source.SetResult();
}
}  // namespace

Task<> Delay(double seconds) {
    TaskSource<> s;
    E().timers.push_back({Time::realtimeSinceStartupAsDouble() + seconds, s});
    return s.task();
}

void Engine::Step(double realSeconds) {
    Time::Advance(realSeconds);
    SceneManager::RunPendingLoad();
    Canvas::UpdateAll();
    // Timers first, so what a finished delay resumes runs in this frame's queue turn, not the next.
    RunTimers();
    MainThreadQueue::RunPending();
    World::RunDelayedDestroys();
    World::RunStartAndUpdate();
    World::AdvanceRoutines(Routine::Phase::Update);
    World::RunLateUpdate();
    GUI::RunPass();
    if (E().draw) E().draw();
    World::AdvanceRoutines(Routine::Phase::EndOfFrame);
    World::FlushDestroyed();
}

void Engine::SetDrawHook(std::function<void()> draw) {
    E().draw = std::move(draw);
}

void Engine::Reset() {
    // Chains still waiting on a reply go first, so none resumes into a world being torn down; then
    // objects, while everything they may call in their OnDisable and OnDestroy still stands; then the
    // whole engine context at once.
    detail::FrameRegistry::DestroyAll();
    World::Clear();
    EngineContext::Reset();
    Application::ResetQuit();
}

void Engine::NotifyQuit() {
    World::ForEachComponent([](Component* c) { c->OnApplicationQuit(); });
}

}  // namespace engine
