/*
 * Holds the client's one shared state (address, started flag, listeners) and brings the other
 * cloud clients up and down with it. InitializeAsync checks the address before the kept session is
 * loaded. When the services move, the caller runs MoveTo, renews the session, then calls
 * NotifyServicesChanged. Only the address is guarded by the mutex; the flag and the listeners are
 * touched without it, so they belong to the main thread.
 */
#include "platform/cloud/CloudServices.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/assets/Addressables.h"
#include "platform/cloud/Authentication.h"
#include "platform/cloud/CloudErrors.h"
#include "platform/cloud/HttpWorker.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/cloud/ServicesHandover.h"

namespace platform::cloud {

namespace {
std::mutex addressMutex;  // State::address, which other threads read

struct State {
    std::string address;
    bool initialized = false;
    std::vector<std::pair<int, CloudServices::ServicesChangedListener>> listeners;
    int lastListener = 0;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

// Clears the started flag, so configuration fetches fail until InitializeAsync has run again;
// MoveTo leaves the flag alone.
void CloudServices::SetAddress(std::string baseUrl) {
    MoveTo(std::move(baseUrl));
    S().initialized = false;
}

void CloudServices::MoveTo(std::string baseUrl) {
    while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
    std::lock_guard lock(addressMutex);
    S().address = std::move(baseUrl);
}

int CloudServices::AddServicesChangedListener(ServicesChangedListener listener) {
    int id = ++S().lastListener;
    S().listeners.emplace_back(id, std::move(listener));
    return id;
}

void CloudServices::RemoveServicesChangedListener(int id) {
    auto& l = S().listeners;
    l.erase(std::remove_if(l.begin(), l.end(), [id](const auto& e) { return e.first == id; }), l.end());
}

void CloudServices::NotifyServicesChanged() {
    // A copy: a listener may add or remove listeners.
    auto listeners = S().listeners;
    std::string address = Address();
    for (auto& [id, listener] : listeners)
        if (listener) listener(address);
}

std::string CloudServices::Address() {
    std::lock_guard lock(addressMutex);
    return S().address;
}
bool CloudServices::IsInitialized() {
    return S().initialized;
}

engine::Task<> CloudServices::InitializeAsync() {
    const std::string a = Address();
    if (a.empty())
        return engine::Task<>::FromException(
            std::make_exception_ptr(ServicesException("cloud services: no services address is set")));
    if (a.rfind("http://", 0) != 0 && a.rfind("https://", 0) != 0)
        return engine::Task<>::FromException(std::make_exception_ptr(
            ServicesException("cloud services: the address must start with http:// or https://")));
    Authentication::Instance().Load();
    S().initialized = true;
    return engine::CompletedTask();
}

void CloudServices::Shutdown() {
    ServicesHandover::Forbid();
    HttpWorker::Shared().Stop();
    assets::Addressables::Shutdown();
    Authentication::Instance().Reset();
    RemoteConfig::Instance().Reset();
    int lastListener = S().lastListener;  // ids are never handed out twice
    {
        std::lock_guard lock(addressMutex);
        // Replaces the address along with the rest, hence the lock. It also sets lastListener to
        // 0, so the count is put back below: after ids 1 to 3 the next is 4, and a late removal of
        // 2 cannot hit a newer listener.
        S() = State{};
    }
    S().lastListener = lastListener;
}

}  // namespace platform::cloud
