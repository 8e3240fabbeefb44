#pragma once
// Push messaging to running games. A game asks for a messaging token, then keeps one WebSocket open
// with it; a message sent through the sending route reaches every game connected with a known token,
// or the one game of a given token. Tokens are stored as hashes only and are never logged.
//
//   POST   /messaging/v1/tokens      public              {"token"}: a new messaging token
//   DELETE /messaging/v1/tokens      Bearer <token>      {"deleted": bool}; its live socket is closed
//   GET    /messaging/v1/connect     Bearer <token>      WebSocket upgrade; 401 for an unknown token,
//                                                        426 without an upgrade
//   POST   /messaging/v1/messages    loopback or admin   {"delivered": n}; 404 for an unknown "token"
//
// A message (the sending route's body, and each text frame a game gets, without "token"):
//   {"notification": {"title", "body", "android": {"channelId"}}, "from", "link",
//    "data": [["key", "value"], ...], "token"}
// every member optional; data stays in the sender's order. A frame is at most kMaxMessageBytes;
// a game's own frames (it has nothing to say) are read and dropped, and one over kMaxClientFrame
// closes its socket with 1009.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "server/Module.h"

namespace services {

constexpr size_t kMaxMessageBytes = 4096;
constexpr size_t kMaxClientFrame = 1024;

// Whether a request from `client` that presents `presentedKey` may send messages: with a key
// configured, only a caller presenting it (compared in constant time), loopback too, since a proxy in
// front makes every caller loopback; without one, loopback callers only.
bool MessagingAdminAllowed(std::string_view client, std::string_view presentedKey, std::string_view adminKey);

// Checks a sending route's body and builds the frame the games get. False with *why on a refusal.
bool BuildMessageFrame(const Json& body, std::string* frame, std::string* why);

class MessagingModule : public Module {
public:
    MessagingModule();
    ~MessagingModule() override;
    std::string_view Name() const override { return "messaging"; }
    void Open(ServiceContext& context) override;
    void Stop() override;

    struct Hub;

private:
    std::shared_ptr<Hub> hub_;
    std::unique_ptr<Statement> insert_, find_, remove_;
};

}  // namespace services
