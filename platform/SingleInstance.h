#pragma once
// One running game per data folder, as desktop apps do it: the running game listens on a local
// socket in its data folder; a second launch that carries a link hands the link over there and exits.
// Only the same user may connect (the socket is private and the peer's user is checked), a message is
// one link of bounded size, and whatever arrives is checked like any outside input before it reaches
// the game (engine::DeepLink::Deliver).
#include <atomic>
#include <string>
#include <thread>

namespace platform {

class SingleInstance {
public:
    static constexpr const char* kSocketName = "instance.sock";

    // Hands `link` to the game running on `dataFolder`. True when a running game took it.
    static bool HandOver(const std::string& dataFolder, const std::string& link);

    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Starts listening; false (with a warning) when another game already listens there or the socket
    // cannot be made. A socket file left by a game that ended is replaced.
    bool Listen(const std::string& dataFolder);
    void Stop();
    bool listening() const { return fd_ >= 0; }

private:
    void Serve();
    int fd_ = -1;
    int wake_ = -1;  // eventfd: written by Stop
    std::string path_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace platform
