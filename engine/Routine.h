#pragma once
// Frame-stepped routines: C++20 coroutines that a component starts with StartCoroutine. The first
// step runs inside StartCoroutine; later steps run once per frame after Update (or at the end of the
// frame) until the routine returns, its component's object is deactivated, the component is disabled
// or destroyed, or it is stopped. A routine may co_await:
//   NextFrame(), EndOfFrame(), WaitForSeconds(s) (game time), WaitForSecondsRealtime(s),
//   WaitUntil(predicate), or another Routine (runs it to completion, its first step at once).
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

#include "engine/Task.h"
#include "engine/Time.h"

namespace engine {

class Routine {
public:
    enum class Phase { Update, EndOfFrame };

    struct NoWait {};
    struct NextFrameWait {
        int frame;
    };
    struct EndOfFrameWait {};
    struct GameTimeWait {
        double until;
        int frame;
    };
    struct RealTimeWait {
        double until;
        int frame;
    };
    struct UntilWait {
        std::function<bool()> predicate;
        int frame;
    };
    struct ChildWait {
        Routine* child;
    };
    using Wait =
        std::variant<NoWait, NextFrameWait, EndOfFrameWait, GameTimeWait, RealTimeWait, UntilWait, ChildWait>;

    struct promise_type {
        Wait wait;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        // A Task awaited inside a routine is polled once per frame rather than resumed from the
        // main-thread queue: only the frame loop may step a routine.
        template <class A>
        decltype(auto) await_transform(A&& a);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept
        : h_(std::exchange(o.h_, {})), stopFlag_(std::exchange(o.stopFlag_, nullptr)) {}
    Routine& operator=(Routine&& o) noexcept;
    ~Routine();

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    // Runs the next step if what it waits for has happened in this phase. True once finished.
    // An error thrown by the routine is logged and finishes it.
    bool Advance(Phase phase);
    // False when Advance in this phase would surely do nothing: the end of the frame steps only
    // routines that wait for it (or for a child, which may).
    bool MayStep(Phase phase) const {
        if (phase == Phase::Update || done()) return true;
        const Wait& w = h_.promise().wait;
        return std::holds_alternative<EndOfFrameWait>(w) || std::holds_alternative<ChildWait>(w);
    }
    // Runs the first step. True when the routine finished within it.
    bool Begin() { return done() || ResumeOnce(); }

    // co_await on another routine: starts it now and resumes the awaiting one when it finishes.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

private:
    friend class World;
    bool Ready(Phase phase);
    bool ResumeOnce();
    Handle h_;
    // Set by whoever runs this routine: once true, an awaited child finishing does not resume us.
    const bool* stopFlag_ = nullptr;
};

struct Routine::ChildAwaiter {
    Routine child;
    bool await_ready();
    void await_suspend(Handle parent);
    void await_resume() {}
};
inline Routine::ChildAwaiter Routine::operator co_await() && {
    return ChildAwaiter{std::move(*this)};
}

namespace detail {
template <class T>
struct IsTask : std::false_type {};
template <class T>
struct IsTask<Task<T>> : std::true_type {};

template <class T>
struct TaskPoll {
    Task<T> task;
    bool await_ready() const { return task.IsDone(); }
    void await_suspend(Routine::Handle h);
    T await_resume() { return task.Result(); }
};
}  // namespace detail

template <class A>
decltype(auto) Routine::promise_type::await_transform(A&& a) {
    if constexpr (detail::IsTask<std::remove_cvref_t<A>>::value) {
        return detail::TaskPoll<typename std::remove_cvref_t<A>::value_type>{std::forward<A>(a)};
    } else {
        return std::forward<A>(a);
    }
}

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

class Component;
// What StartCoroutine hands back, to stop that routine later. Empty when nothing was started.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool running() const;
    explicit operator bool() const { return running(); }

    struct State;  // the engine's bookkeeping of one running routine

private:
    friend class World;
    friend class Component;
    explicit RoutineHandle(std::weak_ptr<State> s) : state_(std::move(s)) {}
    std::weak_ptr<State> state_;
};

template <class T>
void detail::TaskPoll<T>::await_suspend(Routine::Handle h) {
    Task<T> t = task;
    h.promise().wait = Routine::UntilWait{[t] { return t.IsDone(); }, Time::frameCount()};
}

}  // namespace engine
