/*
 * Reads and writes go to the installed callbacks, with a string in the engine context standing in
 * for whichever callback is absent.
 */
#include "engine/ui/Clipboard.h"

#include <mutex>

#include "engine/EngineContext.h"

namespace engine {

namespace {
struct State {
    std::mutex mutex;
    std::string text;
    Clipboard::Backend backend;
};
State& S() {
    return EngineContext::State<State>();
}
}  // namespace

std::string Clipboard::GetText() {
    // The backend's callback runs with this mutex held, so it must not call Clipboard itself.
    std::lock_guard lock(S().mutex);
    if (S().backend.get) return S().backend.get();
    return S().text;
}

void Clipboard::SetText(const std::string& text) {
    std::lock_guard lock(S().mutex);
    if (S().backend.set)
        S().backend.set(text);
    else
        S().text = text;
}

void Clipboard::InstallBackend(Backend backend) {
    std::lock_guard lock(S().mutex);
    S().backend = std::move(backend);
}

}  // namespace engine
