#pragma once
// Routes requests to module handlers by method and path. A pattern is a path whose segments may be
// "{name}" placeholders ("/config/v1/{environment}"), matched against one non-empty segment each.
// A route marked WithSession answers 401 unless the request carries a valid session token, and
// hands the handler the signed-in player's id.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/Http.h"

namespace services {

using Handler = std::function<Response(Request&)>;
// Finds the player a session token belongs to; empty when the token is unknown, expired or malformed.
using SessionCheck = std::function<std::string(std::string_view token)>;

enum class Access { Public, WithSession };

class Router {
public:
    void Add(http::verb method, std::string_view pattern, Handler handler, Access access = Access::Public);
    void Get(std::string_view pattern, Handler h, Access a = Access::Public) {
        Add(http::verb::get, pattern, std::move(h), a);
    }
    void Post(std::string_view pattern, Handler h, Access a = Access::Public) {
        Add(http::verb::post, pattern, std::move(h), a);
    }

    // The accounts module provides this; without it every WithSession route answers 401.
    void SetSessionCheck(SessionCheck check) { sessionCheck_ = std::move(check); }

    // 404 for an unknown path, 405 (with Allow) for a known path and another method.
    Response Dispatch(Request& request) const;

private:
    struct Route {
        http::verb method;
        std::vector<std::string> segments;
        Handler handler;
        Access access;
    };
    static bool Match(const Route& r, const std::vector<std::string_view>& parts, Request* request);
    std::vector<Route> routes_;
    SessionCheck sessionCheck_;
};

}  // namespace services
