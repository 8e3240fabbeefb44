/*
 * Turns a config file's JSON into typed environments and rules, then works out one player's
 * settings from them. FromJson checks value types up front and returns a whole config or nothing,
 * so SettingsFor can compare and merge without checking them again. Version bounds are kept as
 * plain text and parsed by CompareVersions at each lookup.
 */
#include "server/RemoteConfig.h"

#include <fmt/format.h>

namespace services {

namespace {
// Empty parts are kept: "1..2" gives "1", "" and "2", and an empty text gives one empty part, so
// the result is never empty.
std::vector<std::string> Parts(const std::string& v) {
    std::vector<std::string> out;
    size_t i = 0;
    while (true) {
        size_t dot = v.find('.', i);
        out.push_back(v.substr(i, dot == std::string::npos ? std::string::npos : dot - i));
        if (dot == std::string::npos) break;
        i = dot + 1;
    }
    return out;
}

bool AllDigits(const std::string& s) {
    // Any 18 digits fit in a long long, so stoll cannot overflow; a longer part is compared as
    // text instead.
    if (s.empty() || s.size() > 18) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool CheckSettings(const Json& s, const std::string& where, std::string* error) {
    if (!s.is_object()) {
        *error = where + ": settings must be an object";
        return false;
    }
    for (auto& [key, value] : s.items()) {
        if (!value.is_number() && !value.is_boolean() && !value.is_string()) {
            *error = fmt::format("{}: setting {} must be a number, a boolean or a text", where, key);
            return false;
        }
    }
    return true;
}
}  // namespace

int CompareVersions(const std::string& a, const std::string& b) {
    auto pa = Parts(a), pb = Parts(b);
    size_t n = std::max(pa.size(), pb.size());
    for (size_t i = 0; i < n; ++i) {
        std::string x = i < pa.size() ? pa[i] : "0", y = i < pb.size() ? pb[i] : "0";
        // "1.9" against "1.10" compares 9 with 10 and gives -1. If either part is not all digits,
        // both are compared as text, so "2b" sorts after "10".
        if (AllDigits(x) && AllDigits(y)) {
            long long nx = std::stoll(x), ny = std::stoll(y);
            if (nx != ny) return nx < ny ? -1 : 1;
        } else if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

std::optional<RemoteConfig> RemoteConfig::FromJson(const Json& file, std::string* error) {
    std::string scratch;
    if (!error) error = &scratch;
    auto fail = [&](std::string why) -> std::optional<RemoteConfig> {
        *error = std::move(why);
        return std::nullopt;
    };
    // The order of the tests matters: operator[] on a const Json must not be asked for a missing
    // key, so contains goes first.
    if (!file.is_object() || !file.contains("environments") || !file["environments"].is_object())
        return fail("the file must be an object with an \"environments\" object");
    RemoteConfig config;
    for (auto& [id, env] : file["environments"].items()) {
        std::string where = "environment " + id;
        if (!env.is_object()) return fail(where + " must be an object");
        Environment e;
        // Settings left out become an empty object, but an explicit null stays null and fails
        // CheckSettings.
        e.settings = env.value("settings", Json::object());
        if (!CheckSettings(e.settings, where, error)) return std::nullopt;
        Json rules = env.value("rules", Json::array());
        if (!rules.is_array()) return fail(where + ": rules must be an array");
        for (size_t i = 0; i < rules.size(); ++i) {
            const Json& r = rules[i];
            std::string rw = fmt::format("{} rule {}", where, i + 1);
            if (!r.is_object() || !r.contains("when") || !r["when"].is_object())
                return fail(rw + " needs a \"when\" object");
            Rule rule;
            rule.settings = r.value("settings", Json::object());
            if (!CheckSettings(rule.settings, rw, error)) return std::nullopt;
            // An empty "when" leaves both conditions unset, so the rule matches every player.
            for (auto& [attr, range] : r["when"].items()) {
                if (!range.is_object())
                    return fail(fmt::format("{}: {} wants {{\"min\", \"max\"}}", rw, attr));
                Range rg;
                for (auto& [bound, v] : range.items()) {
                    if (bound != "min" && bound != "max")
                        return fail(fmt::format("{}: unknown bound {}", rw, bound));
                    if (attr == "playCount") {
                        if (!v.is_number_integer())
                            return fail(fmt::format("{}: playCount bounds are integers", rw));
                        (bound == "min" ? rg.min : rg.max) = v.get<int64_t>();
                    } else if (attr == "versionNumber") {
                        if (!v.is_string())
                            return fail(fmt::format("{}: versionNumber bounds are texts", rw));
                        (bound == "min" ? rg.minVersion : rg.maxVersion) = v.get<std::string>();
                    } else {
                        return fail(fmt::format("{}: unknown attribute {}", rw, attr));
                    }
                }
                (attr == "playCount" ? rule.playCount : rule.versionNumber) = rg;
            }
            e.rules.push_back(std::move(rule));
        }
        config.environments_[id] = std::move(e);
    }
    return config;
}

// Starts from a copy of the environment's settings and overwrites single keys from each matching
// rule. With KEY 1 in the environment and KEY 2 in a rule for playCount min 10, a player at 10
// gets 2 and one at 9 gets 1. An unknown environment makes at throw, so call HasEnvironment first.
Json RemoteConfig::SettingsFor(const std::string& environment, const Attributes& a) const {
    const Environment& env = environments_.at(environment);
    Json out = env.settings;
    for (const Rule& r : env.rules) {
        bool match = true;
        if (r.playCount) {
            if (r.playCount->min && a.playCount < *r.playCount->min) match = false;
            if (r.playCount->max && a.playCount > *r.playCount->max) match = false;
        }
        if (r.versionNumber) {
            if (r.versionNumber->minVersion &&
                CompareVersions(a.versionNumber, *r.versionNumber->minVersion) < 0)
                match = false;
            // A max of "1.60" admits "1.60.0" but not "1.60.1", whose third part is compared with
            // 0. An empty version passes it too, as its one empty part sorts before "1".
            if (r.versionNumber->maxVersion &&
                CompareVersions(a.versionNumber, *r.versionNumber->maxVersion) > 0)
                match = false;
        }
        if (match) out.update(r.settings);
    }
    return out;
}

}  // namespace services
