#pragma once
// The remote configuration a config file describes: environments by id, each with its settings and
// targeting rules. A rule's settings override the environment's when every condition of its "when"
// holds; rules apply in file order, so a later match wins.
//
//   {"environments": {"<environment id>": {
//       "name": "production",
//       "settings": {"KEY": 1.5, "OTHER": true, "TEXT": "a"},
//       "rules": [{"name": "veterans", "when": {"playCount": {"min": 10}}, "settings": {...}},
//                 {"name": "old builds", "when": {"versionNumber": {"max": "1.60"}}, "settings": {...}}]}}}
//
// Conditions: "playCount" (the user attribute, an integer) and "versionNumber" (the app attribute, a
// dotted version compared part by part), each with inclusive "min" and/or "max". Settings values are
// numbers, booleans or texts.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/Json.h"

namespace services {

// -1, 0 or 1 as a < b: "1.9" < "1.10" < "2"; a missing part counts as 0.
int CompareVersions(const std::string& a, const std::string& b);

class RemoteConfig {
public:
    struct Attributes {
        int64_t playCount = 0;
        std::string versionNumber;
    };

    // A config from a file's JSON, or nothing with *error naming the first fault found.
    static std::optional<RemoteConfig> FromJson(const Json& file, std::string* error);

    bool HasEnvironment(const std::string& id) const { return environments_.count(id) > 0; }
    // The settings one player gets; the environment must exist.
    Json SettingsFor(const std::string& environment, const Attributes& attributes) const;

private:
    struct Range {
        std::optional<int64_t> min, max;
        std::optional<std::string> minVersion, maxVersion;
    };
    struct Rule {
        std::optional<Range> playCount, versionNumber;
        Json settings;
    };
    struct Environment {
        Json settings;
        std::vector<Rule> rules;
    };
    std::map<std::string, Environment> environments_;
};

}  // namespace services
