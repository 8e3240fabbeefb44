#pragma once
// The cloud-services client's entry: where the services are, and their start. The sign-in and remote
// configuration clients (Authentication.h, RemoteConfig.h) stand on it. Main thread only: every
// awaited operation resumes on the main thread through the engine's queue.
#include <functional>
#include <string>

#include "engine/Task.h"

namespace platform::cloud {

class CloudServices {
public:
    // The services' base address, "http://127.0.0.1:39161". Empty: not configured (the game then
    // plays without its cloud).
    // The address may be read from any thread (it can move while the game runs).
    static void SetAddress(std::string baseUrl);
    static std::string Address();
    static bool IsConfigured() { return !Address().empty(); }

    // Starts the services client: loads the kept session. Fails with ServicesException when no
    // address is set or it is no http(s) address. Completes on a later turn of the main thread.
    static engine::Task<> InitializeAsync();
    static bool IsInitialized();

    // The run moved to other services: the shared services it used stopped and another server took
    // their place (ServicesHandover.h). Listeners hear the new address on the main thread, after the
    // sign-in there; whatever keeps the address, or anything of the old server's, moves along.
    // Shutdown drops every listener.
    using ServicesChangedListener = std::function<void(const std::string& address)>;
    static int AddServicesChangedListener(ServicesChangedListener listener);
    static void RemoveServicesChangedListener(int id);
    // Points the started client at the services that took the place of the ones in use. The start
    // and the remote configuration stay; the session is for the caller to renew, and then to tell
    // the listeners with NotifyServicesChanged.
    static void MoveTo(std::string baseUrl);
    static void NotifyServicesChanged();

    // Forgets everything in memory (address, session, configuration, subscribers) and stops the
    // HTTP worker. Kept files stay. For the end of the run and between tests.
    static void Shutdown();
};

}  // namespace platform::cloud
