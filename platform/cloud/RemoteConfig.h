#pragma once
// Remote configuration from tallowen-services. A fetch sends the user and app attributes for the
// service's targeting rules; its outcome is applied, handed to every fetch-completed handler, and
// only then does the awaited fetch complete, so the awaiting code reads the new values at once.
//
// Origins: 2 when the values were fetched in this run; 1 when the services could not be reached
// and values kept from an earlier fetch ("cloud-config.json" in the data folder, per environment)
// are used; 0 when neither exists and every read returns its fallback. An answer the client cannot
// read, or a refusal (unknown environment, no session), fails the fetch instead.
// Main thread only.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Task.h"

namespace platform::cloud {

enum class ConfigOrigin { Default = 0, Cached = 1, Remote = 2 };

struct ConfigResponse {
    int requestOrigin = 0;  // a ConfigOrigin's number
};

class RemoteConfig {
public:
    static RemoteConfig& Instance();

    void SetEnvironmentID(std::string id);
    const std::string& EnvironmentID() const { return environment_; }

    // Handlers are called in the order they were added, each time a fetch completes; adding the same
    // one twice calls it twice. There is no removal: a handler lives as long as the client.
    void AddFetchCompleted(std::function<void(const ConfigResponse&)> handler);

    // Fetches with the given attributes (JSON objects). Completes after the handlers ran; returns the
    // settings now applied.
    engine::Task<nlohmann::json> FetchConfigsAsync(nlohmann::json userAttributes,
                                                   nlohmann::json appAttributes);

    // Typed reads from the applied configuration; `fallback` when the key is absent or holds another type.
    float GetFloat(const std::string& key, float fallback) const;
    bool GetBool(const std::string& key, bool fallback) const;
    int32_t GetInt(const std::string& key, int32_t fallback) const;
    bool HasKey(const std::string& key) const;

    static std::string CacheFile();
    void Reset();

private:
    RemoteConfig() = default;
    void Complete(int origin, nlohmann::json settings);
    std::string environment_;
    std::vector<std::function<void(const ConfigResponse&)>> handlers_;
    nlohmann::json applied_ = nlohmann::json::object();
};

}  // namespace platform::cloud
