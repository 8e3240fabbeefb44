#pragma once
// The messaging SDK's line to the services: one WebSocket to /messaging/v1/connect carrying the
// game's messaging token, on a thread of its own. Each text frame is one message, handed on as it
// comes; when the server goes away (or refuses), the channel tries again after a growing pause
// (0.5 s doubling to 30 s, with jitter so games do not all come back at once) until it is stopped.
// A refused token is renewed through `renewToken` before the next try. Plain http addresses only.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/Firebase.h"

namespace platform {

class MessagingChannel {
public:
    struct Hooks {
        std::function<void(FirebaseMessage)> onMessage;  // on the channel's thread
        // A new token after the server refused this one; empty to keep trying with the old one.
        std::function<std::string()> renewToken;
        // One line for the log about the connection (never holding the token).
        std::function<void(const std::string&)> note;
    };
    // Starts connecting at once. `baseUrl` is the services' http:// address.
    MessagingChannel(std::string baseUrl, std::string token, Hooks hooks);
    ~MessagingChannel();  // stops: closes the socket and joins the thread
    MessagingChannel(const MessagingChannel&) = delete;
    MessagingChannel& operator=(const MessagingChannel&) = delete;

    bool connected() const;
    int timesConnected() const;  // handshakes that succeeded

    // The pause before try number `attempt` (0 for the first retry), `unit` a random number in
    // [0, 1): half the step plus up to half again, the step 0.5 s doubling, at most 30 s.
    static double BackoffSeconds(int attempt, double unit);
    // One frame read as a message; nothing, with *why, for a frame that is not one.
    static std::optional<FirebaseMessage> ParseFrame(std::string_view frame, std::string* why);
    // Splits "http://host:port[/]" (port 80 when left out).
    static bool SplitAddress(const std::string& baseUrl, std::string* host, std::string* port);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
    std::thread thread_;
};

}  // namespace platform
