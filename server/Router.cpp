/*
 * Finds the handler for a request by comparing path segments with the routes in the order they
 * were added. Dispatch tests a route without touching the request, and only for the chosen one
 * fills the parameters, checks the session if the route wants it and calls the handler. If no
 * route fits both path and method, the answer is 405 when the path alone fitted, else 404.
 */
#include "server/Router.h"

namespace services {

namespace {
// Empty segments are dropped, so "/a//b/" equals "/a/b" and a placeholder never receives an empty
// text. The views point into path, which must outlive them.
std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '/') {
            ++i;
            continue;
        }
        size_t end = path.find('/', i);
        if (end == std::string_view::npos) end = path.size();
        parts.push_back(path.substr(i, end - i));
        i = end;
    }
    return parts;
}

bool IsPlaceholder(const std::string& s) {
    // A bare "{}" has no name to store a value under, so it counts as literal text.
    return s.size() > 2 && s.front() == '{' && s.back() == '}';
}
}  // namespace

void Router::Add(http::verb method, std::string_view pattern, Handler handler, Access access) {
    Route r{method, {}, std::move(handler), access};
    for (auto p : Split(pattern)) r.segments.emplace_back(p);
    routes_.push_back(std::move(r));
}

bool Router::Match(const Route& r, const std::vector<std::string_view>& parts, Request* request) {
    if (r.segments.size() != parts.size()) return false;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (IsPlaceholder(r.segments[i])) continue;
        if (r.segments[i] != parts[i]) return false;
    }
    if (request) {
        for (size_t i = 0; i < parts.size(); ++i)
            if (IsPlaceholder(r.segments[i]))
                request->params[r.segments[i].substr(1, r.segments[i].size() - 2)] = std::string(parts[i]);
    }
    return true;
}

Response Router::Dispatch(Request& request) const {
    auto parts = Split(request.path);
    std::string allow;
    // The first fit wins, so a literal route must be added before a placeholder route of the same
    // method that also fits its path.
    for (const auto& r : routes_) {
        if (!Match(r, parts, nullptr)) continue;
        if (r.method != request.method()) {
            if (!allow.empty()) allow += ", ";
            allow += std::string(http::to_string(r.method));
            continue;
        }
        Match(r, parts, &request);
        if (r.access == Access::WithSession) {
            std::string_view token = request.BearerToken();
            // An empty player id means refusal; without a session check set, every token is
            // refused.
            std::string player = token.empty() || !sessionCheck_ ? std::string() : sessionCheck_(token);
            if (player.empty()) {
                Response denied = Response::Error(
                    401, token.empty() ? "session token required" : "session token invalid or expired");
                denied.headers.emplace_back("WWW-Authenticate", "Bearer");
                return denied;
            }
            request.playerId = std::move(player);
        }
        return r.handler(request);
    }
    if (!allow.empty()) {
        Response r = Response::Error(405, "method not allowed");
        r.headers.emplace_back("Allow", allow);
        return r;
    }
    return Response::Error(404, "not found");
}

}  // namespace services
