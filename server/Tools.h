#pragma once
// Looking inside a server's data folder from the command line (tallowen-services events).
#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace services {

// Prints the most recent `limit` analytics events, oldest first, one line each:
// "<received UTC> <player> <name> <params as JSON>". 0 on success, 1 when the store can't be read.
int ListEvents(const std::string& dataDir, int limit, std::ostream& out, std::ostream& err);

// Prints each advert kind's outcome setting and how many impressions were counted:
// "interstitial: fill, 3 impressions". 0 on success, 1 when the store can't be read.
int ListAds(const std::string& dataDir, std::ostream& out, std::ostream& err);
// Sets how the server answers loads of one advert kind ("fill", "no_fill", "load_error",
// "show_failure"); creates the store when there is none yet. 0 on success, 2 for an unknown kind or
// outcome, 1 when the store can't be written.
int SetAdOutcome(const std::string& dataDir, const std::string& kind, const std::string& outcome,
                 std::ostream& out, std::ostream& err);

// One push message for tallowen-services send-message. A title or a body makes a notification part;
// without either the message carries only what else is given.
struct OutgoingMessage {
    std::string server = "http://127.0.0.1:39161";  // a running server, http only
    std::optional<std::string> title, body, channelId, link, token;
    std::string from = "tallowen-services";  // empty: no sender
    std::vector<std::pair<std::string, std::string>> data;
    std::string adminKey;                      // sent as the bearer token when set
    std::chrono::milliseconds timeout{10000};  // for connecting, sending and the answer together
};
// Sends it through the server's sending route and prints "delivered to N game(s)". 0 on success,
// 1 when the server can't be reached or refuses (its reason printed), 2 for a bad server address.
int SendMessage(const OutgoingMessage& message, std::ostream& out, std::ostream& err);

// The admin key kept in `path`: its first line without surrounding blanks. Empty with *why when the
// file can't be read or holds fewer than 16 characters.
std::string ReadAdminKey(const std::string& path, std::string* why);

}  // namespace services
