#pragma once
// Task<T>: an awaitable operation for asynchronous chains (service calls and the like). A coroutine
// returning Task<T> starts at once. co_await on an unfinished task resumes the awaiting coroutine on
// the main thread, through the main-thread queue, once the task completes (on any thread). An error
// thrown inside reaches whoever awaits it; an error that nobody awaited is logged as unhandled when
// the last handle to the task goes away.
#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/Debug.h"
#include "engine/MainThreadQueue.h"

namespace engine {

namespace detail {
template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
struct TaskState {
    std::mutex mutex;
    bool done = false;
    std::optional<Stored<T>> value;
    std::exception_ptr error;
    std::coroutine_handle<> continuation;
    bool observed = false;
    bool claimed = false;  // a TaskSource already chose the outcome

    ~TaskState() {
        if (error && !observed) Debug::LogException(error, "Unhandled error in asynchronous task: ");
    }
    void Complete() {
        std::coroutine_handle<> next;
        {
            std::lock_guard lock(mutex);
            done = true;
            next = std::exchange(continuation, {});
        }
        if (next) MainThreadQueue::Post([next] { next.resume(); });
    }
};

// Every Task coroutine frame alive. Frames free themselves when they finish; one still waiting when
// the engine resets or the program ends (on a reply that will never come) is destroyed here, so
// nothing it holds outlives the run.
class FrameRegistry {
public:
    static void Add(std::coroutine_handle<> frame);
    static void Remove(std::coroutine_handle<> frame);
    // Main thread only, while no frame is running.
    static void DestroyAll();
};

template <class T, class Self>
struct PromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    std::coroutine_handle<> self;
    PromiseBase() = default;
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;
    ~PromiseBase() {
        if (self) FrameRegistry::Remove(self);
    }
    void Register() {
        self = std::coroutine_handle<Self>::from_promise(static_cast<Self&>(*this));
        FrameRegistry::Add(self);
    }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() {
        state->error = std::current_exception();
        state->Complete();
    }
};
}  // namespace detail

template <class T = void>
class Task {
public:
    using State = detail::TaskState<T>;
    using value_type = T;

    struct promise_value : detail::PromiseBase<T, promise_value> {
        Task get_return_object() {
            this->Register();
            return Task(this->state);
        }
        template <class U>
        void return_value(U&& v) {
            this->state->value.emplace(std::forward<U>(v));
            this->state->Complete();
        }
    };
    struct promise_void : detail::PromiseBase<T, promise_void> {
        Task get_return_object() {
            this->Register();
            return Task(this->state);
        }
        void return_void() {
            this->state->value.emplace();
            this->state->Complete();
        }
    };
    using promise_type = std::conditional_t<std::is_void_v<T>, promise_void, promise_value>;

    Task() = default;
    explicit Task(std::shared_ptr<State> s) : state_(std::move(s)) {}
    // Copies share the operation but not the waiting: only the awaited object itself knows its frame.
    Task(const Task& other) : state_(other.state_) {}
    Task(Task&& other) noexcept : state_(std::move(other.state_)) {}
    Task& operator=(const Task& other) {
        if (this != &other) {
            Forget();
            state_ = other.state_;
        }
        return *this;
    }
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Forget();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    // A frame destroyed while it waits here must not be resumed when the operation completes later.
    ~Task() { Forget(); }

    bool valid() const { return static_cast<bool>(state_); }
    bool IsDone() const {
        if (!state_) return true;
        std::lock_guard lock(state_->mutex);
        return state_->done;
    }
    bool IsFaulted() const {
        if (!state_) return false;
        std::lock_guard lock(state_->mutex);
        return state_->done && state_->error;
    }

    bool await_ready() const { return IsDone(); }
    bool await_suspend(std::coroutine_handle<> h) {
        std::lock_guard lock(state_->mutex);
        if (state_->done) return false;
        state_->continuation = h;
        awaiting_ = h;
        return true;
    }
    T await_resume() {
        if (!state_) return Default();
        state_->observed = true;
        if (state_->error) std::rethrow_exception(state_->error);
        if constexpr (!std::is_void_v<T>) return std::move(*state_->value);
    }
    // The result of a finished task (rethrows its error). Only for tasks known to be done.
    T Result() { return await_resume(); }

    static Task FromException(std::exception_ptr e) {
        auto s = std::make_shared<State>();
        s->error = e;
        s->done = true;
        return Task(s);
    }

private:
    static T Default() {
        if constexpr (!std::is_void_v<T>) return T{};
    }
    void Forget() noexcept {
        if (!awaiting_ || !state_) return;
        std::lock_guard lock(state_->mutex);
        if (state_->continuation == awaiting_) state_->continuation = {};
        awaiting_ = {};
    }
    std::shared_ptr<State> state_;
    std::coroutine_handle<> awaiting_;
};

// The completing side of a Task that is finished by hand, from any thread: callbacks, worker threads.
template <class T = void>
class TaskSource {
public:
    TaskSource() : state_(std::make_shared<detail::TaskState<T>>()) {}
    Task<T> task() const { return Task<T>(state_); }

    template <class U = T>
    requires(!std::is_void_v<U>) bool SetResult(U value) {
        if (!Claim()) return false;
        state_->value.emplace(std::move(value));
        state_->Complete();
        return true;
    }
    template <class U = T>
    requires std::is_void_v<U>
    bool SetResult() {
        if (!Claim()) return false;
        state_->value.emplace();
        state_->Complete();
        return true;
    }
    bool SetException(std::exception_ptr e) {
        if (!Claim()) return false;
        state_->error = e;
        state_->Complete();
        return true;
    }

private:
    bool Claim() {
        std::lock_guard lock(state_->mutex);
        if (state_->done || state_->claimed) return false;
        state_->claimed = true;
        return true;
    }
    std::shared_ptr<detail::TaskState<T>> state_;
};

template <class T>
Task<T> FromResult(T value) {
    TaskSource<T> s;
    s.SetResult(std::move(value));
    return s.task();
}
inline Task<> CompletedTask() {
    TaskSource<> s;
    s.SetResult();
    return s.task();
}

// Completes after `seconds` of real time, on the main thread.
Task<> Delay(double seconds);

}  // namespace engine
