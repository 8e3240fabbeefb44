#pragma once
// The game's cloud for one run: picks the services (the address given, or a shared or embedded
// server on loopback), points the cloud client at them and starts the analytics upload; on
// destruction uploads what is left, then stops the client and an embedded server.
#include <memory>
#include <string>

namespace platform {
class AnalyticsUpload;
}

namespace platform::cloud {

class ServicesRun {
public:
    // `address`: empty for the shared or embedded server, "off" for none (the game then keeps its
    // built-in values), otherwise an http(s) address.
    explicit ServicesRun(const std::string& address);
    ~ServicesRun();
    ServicesRun(const ServicesRun&) = delete;
    ServicesRun& operator=(const ServicesRun&) = delete;

    // Takes no more events and starts the analytics' last round without waiting for it, so the
    // caller's own closing work (the save store's flushes) goes on while it runs; the destructor
    // waits for it and stops the rest. Called again, or not at all, it does nothing more.
    void BeginStop();

    // True when the text is "off" or an http:// or https:// address.
    static bool IsValidAddress(const std::string& address);

private:
    std::shared_ptr<AnalyticsUpload>
        upload_;  // shared with the analytics' listener, which any thread may call
    int movedListener_ = 0;
    bool stopping_ = false;
};

}  // namespace platform::cloud
