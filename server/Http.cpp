/*
 * Reads single values out of a request and builds the answers that handlers return. Header, Param
 * and BearerToken give views into the request, valid only as long as it is, while QueryValue
 * returns a decoded copy. Error goes through MakeJson, and JsonBody uses Error to turn a parse
 * failure into a ready refusal.
 */
#include "server/Http.h"

#include <cctype>

namespace services {

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns "a%2Fb+c" into "a/b c": 2 and F give 2 * 16 + 15 = 47, the slash. A percent sign without
// two hex digits after it stays as it is, so "100%" comes back unchanged.
std::string PercentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}
}  // namespace

std::string_view Request::Header(std::string_view name) const {
    auto it = raw.find(name);
    if (it == raw.end()) return {};
    return it->value();
}

std::string_view Request::Param(std::string_view name) const {
    auto it = params.find(name);
    return it == params.end() ? std::string_view{} : std::string_view(it->second);
}

std::optional<std::string> Request::QueryValue(std::string_view key) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        size_t amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
        size_t eq = pair.find('=');
        std::string_view k = pair.substr(0, eq);
        // Names are compared after decoding, and the first match wins. A name without "=" counts
        // as present with an empty value.
        if (PercentDecode(k) != key) continue;
        return eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1));
    }
    return std::nullopt;
}

std::string_view Request::BearerToken() const {
    std::string_view h = Header("Authorization");
    constexpr std::string_view scheme = "Bearer ";
    // The scheme with nothing after it counts as no token.
    if (h.size() <= scheme.size()) return {};
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(h[i])) !=
            std::tolower(static_cast<unsigned char>(scheme[i])))
            return {};
    return h.substr(scheme.size());
}

Response Response::MakeJson(int status, const Json& body) {
    Response r;
    r.status = status;
    // Text that is not valid UTF-8 gets replacement characters here; by default dump would throw.
    r.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    return r;
}

Response Response::Error(int status, std::string_view reason) {
    return MakeJson(status, Json{{"error", std::string(reason)}});
}

Response Response::Text(int status, std::string body) {
    Response r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = "text/plain; charset=utf-8";
    return r;
}

std::optional<Json> JsonBody(const Request& request, Response* refusal) {
    std::string reason;
    auto j = ParseJsonBody(request.body(), &reason);
    if (!j && refusal) *refusal = Response::Error(400, reason);
    return j;
}

}  // namespace services
