#include "engine/Routine.h"

#include "engine/Debug.h"
#include "engine/Time.h"

namespace engine {

namespace {
// Waits are given in float seconds: 0.2f is a few billionths above 0.2, and a wait must not cost a
// whole extra frame for that. A microsecond is far below any frame and far above float rounding.
constexpr double kWaitSlack = 1e-6;
}  // namespace

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = std::exchange(o.h_, {});
        stopFlag_ = std::exchange(o.stopFlag_, nullptr);
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

bool Routine::ResumeOnce() {
    h_.promise().wait = NoWait{};
    h_.resume();
    if (h_.done() && h_.promise().error) {
        Debug::LogException(h_.promise().error, "Routine: ");
        h_.promise().error = nullptr;
    }
    return h_.done();
}

bool Routine::Ready(Phase phase) {
    auto& w = h_.promise().wait;
    if (phase == Phase::EndOfFrame) return std::holds_alternative<EndOfFrameWait>(w);
    const int frame = Time::frameCount();
    if (std::holds_alternative<NoWait>(w)) return true;
    if (auto* n = std::get_if<NextFrameWait>(&w)) return frame > n->frame;
    if (auto* g = std::get_if<GameTimeWait>(&w))
        return frame > g->frame && Time::timeAsDouble() >= g->until - kWaitSlack;
    if (auto* r = std::get_if<RealTimeWait>(&w))
        return frame > r->frame && Time::realtimeSinceStartupAsDouble() >= r->until - kWaitSlack;
    if (auto* u = std::get_if<UntilWait>(&w)) return frame > u->frame && (!u->predicate || u->predicate());
    return false;
}

bool Routine::Advance(Phase phase) {
    if (done()) return true;
    auto& w = h_.promise().wait;
    if (auto* c = std::get_if<ChildWait>(&w)) {
        c->child->stopFlag_ = stopFlag_;  // a grandchild finishing must see our stop too
        if (!c->child->Advance(phase)) return false;
        // The child's last step may have switched our object off: then we are over, not resumed.
        if (stopFlag_ && *stopFlag_) return false;
        return ResumeOnce();
    }
    if (!Ready(phase)) return false;
    return ResumeOnce();
}

bool Routine::ChildAwaiter::await_ready() {
    if (child.done()) return true;
    // The child's first step runs now, like any routine start.
    return child.ResumeOnce();
}

void Routine::ChildAwaiter::await_suspend(Handle parent) {
    parent.promise().wait = ChildWait{&child};
}

void NextFrame::await_suspend(Routine::Handle h) const {
    h.promise().wait = Routine::NextFrameWait{Time::frameCount()};
}
void EndOfFrame::await_suspend(Routine::Handle h) const {
    h.promise().wait = Routine::EndOfFrameWait{};
}
void WaitForSeconds::await_suspend(Routine::Handle h) const {
    h.promise().wait = Routine::GameTimeWait{Time::timeAsDouble() + seconds, Time::frameCount()};
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    h.promise().wait =
        Routine::RealTimeWait{Time::realtimeSinceStartupAsDouble() + seconds, Time::frameCount()};
}
void WaitUntil::await_suspend(Routine::Handle h) {
    h.promise().wait = Routine::UntilWait{std::move(predicate), Time::frameCount()};
}

}  // namespace engine
