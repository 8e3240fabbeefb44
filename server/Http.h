#pragma once
// What a module's handler sees of one HTTP request and what it answers. Handlers run on the server's
// one event loop thread and must not block on the network.
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/Json.h"

namespace services {

namespace http = boost::beast::http;
using RawRequest = http::request<http::string_body>;

// A request that asks to turn its connection into a WebSocket carries one of these. A handler that
// accepts sets `adopt`, which then gets the connection and the request (for the handshake) and owns
// them from there; a handler that leaves it empty refuses with its answer.
struct Upgrade {
    std::function<void(boost::beast::tcp_stream&& connection, RawRequest&& request)> adopt;
    // Set by the server: writes the request's log line once the handshake is done (101) or failed.
    std::function<void(int status)> logOutcome;
};

struct Request {
    const RawRequest& raw;
    std::string_view path;                                   // the target without its query
    std::string_view query;                                  // after '?', undecoded; empty when none
    std::string client;                                      // the peer's address, the key of its rate limit
    std::map<std::string, std::string, std::less<>> params;  // "{name}" segments of the route
    std::string playerId;                                    // set on routes that require a session
    Upgrade* upgrade = nullptr;                              // set when the client asks for a WebSocket

    http::verb method() const { return raw.method(); }
    const std::string& body() const { return raw.body(); }
    std::string_view Header(std::string_view name) const;
    std::string_view Param(std::string_view name) const;
    // A query parameter's value (percent-decoded), or nothing when absent.
    std::optional<std::string> QueryValue(std::string_view key) const;
    // The bearer token of the Authorization header, empty when there is none.
    std::string_view BearerToken() const;
};

struct Response {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    bool close = false;  // end the connection after this answer

    static Response MakeJson(int status, const Json& body);
    // {"error": reason}: the shape of every refusal.
    static Response Error(int status, std::string_view reason);
    static Response Text(int status, std::string body);
};

// Parses a JSON request body with the server's bounds; on failure *refusal holds the 400 answer.
std::optional<Json> JsonBody(const Request& request, Response* refusal);

}  // namespace services
