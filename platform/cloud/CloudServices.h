#pragma once
// The cloud-services client's entry: where the services are, and their start. The sign-in and remote
// configuration clients (Authentication.h, RemoteConfig.h) stand on it. Main thread only: every
// awaited operation resumes on the main thread through the engine's queue.
#include <string>

#include "engine/Task.h"

namespace platform::cloud {

class CloudServices {
public:
    // The services' base address, "http://127.0.0.1:39161". Empty: not configured (the game then
    // plays without its cloud).
    static void SetAddress(std::string baseUrl);
    static const std::string& Address();
    static bool IsConfigured() { return !Address().empty(); }

    // Starts the services client: loads the kept session. Fails with ServicesException when no
    // address is set or it is no http(s) address. Completes on a later turn of the main thread.
    static engine::Task<> InitializeAsync();
    static bool IsInitialized();

    // Forgets everything in memory (address, session, configuration, subscribers) and stops the
    // HTTP worker. Kept files stay. For the end of the run and between tests.
    static void Shutdown();
};

}  // namespace platform::cloud
