#include "platform/cloud/ServicesHandover.h"

#include <fmt/format.h>

#include <exception>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Debug.h"
#include "engine/MainThreadQueue.h"
#include "platform/cloud/Authentication.h"
#include "platform/cloud/CloudServices.h"
#include "platform/cloud/EmbeddedServices.h"
#include "platform/cloud/HttpWorker.h"

namespace platform::cloud {

namespace {
// Main-thread state; the thread gets copies of what it needs.
struct State {
    std::string shared;
    std::function<std::string()> ensure;
    bool allowed = false;
    bool running = false;
    int generation = 0;  // a Forbid makes whatever was under way stale
    std::vector<engine::TaskSource<bool>> waiting;
    std::thread thread;
    ~State() {
        if (thread.joinable()) thread.join();
    }
};
State& S() {
    static State s;
    return s;
}

void Finish(bool ok) {
    auto waiting = std::move(S().waiting);
    S().waiting.clear();
    S().running = false;
    for (auto& w : waiting) w.SetResult(ok);
}

std::string Reason(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "an unknown error";
    }
}

// Back on the main thread with what the thread found: `stopped` when the shared services refused the
// connection or another server took their place, `now` the replacement's address (empty when none
// started).
engine::Task<> Continue(int generation, bool stopped, std::string now) {
    if (generation != S().generation) co_return;
    if (!stopped) {
        Finish(false);
        co_return;
    }
    std::string old = S().shared;
    if (now.empty()) {
        engine::Debug::LogWarning(fmt::format(
            "CloudServices: the shared services at {} stopped and none could take their place", old));
        Finish(false);
        co_return;
    }
    CloudServices::MoveTo(now);
    // Still someone else's shared services (another game took over first): they may go the same way.
    S().shared = now;
    S().allowed = !EmbeddedServices::Running() && now == old;
    // The old session lived in the old server's store: its refresh is refused there and the sign-in
    // makes a new player. The kept session file is only replaced once that sign-in succeeded.
    std::exception_ptr failed;
    try {
        auto signIn = Authentication::Instance().SignInAnonymouslyAsync();
        co_await signIn;
    } catch (...) {
        failed = std::current_exception();
    }
    if (generation != S().generation) co_return;
    std::string whose = EmbeddedServices::Running() ? "started by this game" : "another game's";
    if (failed)
        engine::Debug::LogWarning(
            fmt::format("CloudServices: the shared services at {} stopped; now using {} ({}), but signing in "
                        "there failed: {}",
                        old, now, whose, Reason(failed)));
    else
        engine::Debug::Log(fmt::format("CloudServices: the shared services at {} stopped; now using {} ({})",
                                       old, now, whose));
    CloudServices::NotifyServicesChanged();
    Finish(!failed);
}
}  // namespace

void ServicesHandover::Allow(std::string shared, std::function<std::string()> ensure) {
    Forbid();
    S().shared = std::move(shared);
    S().ensure = std::move(ensure);
    S().allowed = !S().shared.empty() && S().ensure != nullptr;
}

void ServicesHandover::Forbid() {
    ++S().generation;
    S().allowed = false;
    if (S().thread.joinable()) S().thread.join();
    S().ensure = nullptr;
    S().shared.clear();
    Finish(false);
}

bool ServicesHandover::Allowed() {
    return S().allowed;
}

engine::Task<bool> ServicesHandover::TakeOverAsync() {
    engine::TaskSource<bool> done;
    auto task = done.task();
    if (!S().allowed && !S().running) {
        done.SetResult(false);
        return task;
    }
    S().waiting.push_back(done);
    if (S().running) return task;
    S().running = true;
    if (S().thread.joinable()) S().thread.join();  // the last hand-over's, finished
    S().thread = std::thread([shared = S().shared, ensure = S().ensure, generation = S().generation,
                              token = Authentication::Instance().SessionToken()] {
        // Only a refused connection means the server is gone; a slow or failing one is still there,
        // holding the port, and is no reason to move.
        HttpResult probe = HttpWorker::Perform(HttpRequest::Get(shared + "/", 1000));
        bool stopped = !probe.reached() && probe.refused;
        std::string now = stopped ? ensure() : std::string();
        if (!stopped && probe.status == 200 && !token.empty()) {
            // Another game may have taken the port a moment ago: a session that has not expired yet
            // but is unknown there was made by the server that went.
            auto me = HttpRequest::Get(shared + "/auth/v1/me", 1000);
            me.bearerToken = token;
            stopped = HttpWorker::Perform(me).status == 401;
            if (stopped) now = shared;
        }
        engine::MainThreadQueue::Post([generation, stopped, now] { Continue(generation, stopped, now); });
    });
    return task;
}

}  // namespace platform::cloud
