/*
 * Checks the address's scheme, starts xdg-open with it and leaves a detached thread to collect the
 * child's exit status.
 */
#include "platform/DesktopBrowser.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

#include "engine/Debug.h"

extern char** environ;

namespace platform {

bool DesktopBrowser::Open(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        engine::Debug::LogError("DesktopBrowser: only http and https addresses are opened");
        return false;
    }
    std::string program = "xdg-open";
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so rc, not errno, goes to strerror below.
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        engine::Debug::LogError(std::string("DesktopBrowser: could not start xdg-open: ") +
                                std::strerror(rc));
        return false;
    }
    // Reaped off the main thread so no zombie is left behind.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    engine::Debug::Log("DesktopBrowser: opened " + url);
    return true;
}

}  // namespace platform
