/*
 * Fetches the settings of one environment and answers typed lookups from the set applied last. A
 * fetch is posted to the shared worker and its answer handled on the main thread. A good answer is
 * kept on disk and applied; when the services are unreachable or overloaded, the kept settings or
 * an empty set are applied instead; another refusal or a malformed answer fails the task and
 * leaves the applied settings as they were. Handlers run before the awaiting caller gets its
 * result.
 */
#include "platform/cloud/RemoteConfig.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "engine/Debug.h"
#include "platform/cloud/Authentication.h"
#include "platform/cloud/CloudErrors.h"
#include "platform/cloud/CloudFiles.h"
#include "platform/cloud/CloudServices.h"
#include "platform/cloud/HttpWorker.h"

namespace platform::cloud {

namespace {
using json = nlohmann::json;

// The settings kept for `environment` by an earlier fetch, if any.
std::optional<json> Cached(const std::string& environment) {
    std::string why;
    auto j = ReadPrivateJson(RemoteConfig::CacheFile(), &why);
    // A missing file leaves `why` empty, so a first run logs nothing.
    if (!why.empty())
        engine::Debug::LogWarning(
            fmt::format("CloudServices: the kept configuration is unreadable ({})", why));
    // Settings kept for another environment count as none.
    if (!j || !j->is_object() || j->value("environmentId", "") != environment) return std::nullopt;
    auto s = j->find("settings");
    if (s == j->end() || !s->is_object()) return std::nullopt;
    return *s;
}
}  // namespace

RemoteConfig& RemoteConfig::Instance() {
    static RemoteConfig r;
    return r;
}

std::string RemoteConfig::CacheFile() {
    return DataFile("cloud-config.json");
}

void RemoteConfig::SetEnvironmentID(std::string id) {
    environment_ = std::move(id);
}

void RemoteConfig::AddFetchCompleted(std::function<void(const ConfigResponse&)> handler) {
    handlers_.push_back(std::move(handler));
}

void RemoteConfig::Reset() {
    environment_.clear();
    handlers_.clear();
    applied_ = json::object();
}

// The settings are in place before the handlers run, so a handler can already read the new values.
// A handler that throws keeps the later ones from running and fails the fetch, but the settings
// stay applied.
void RemoteConfig::Complete(int origin, json settings) {
    applied_ = std::move(settings);
    ConfigResponse response{origin};
    // A handler added by a handler waits for the next fetch.
    auto handlers = handlers_;
    for (auto& h : handlers)
        if (h) h(response);
}

// Failures, even those found before anything is sent, arrive through the task. The source is
// shared because the callback outlives this call and std::function needs a copyable one.
engine::Task<json> RemoteConfig::FetchConfigsAsync(json userAttributes, json appAttributes) {
    auto source = std::make_shared<engine::TaskSource<json>>();
    auto task = source->task();
    auto fail = [source](auto error) { source->SetException(std::make_exception_ptr(error)); };
    if (!CloudServices::IsInitialized()) {
        fail(ServicesException("cloud services: not initialised"));
        return task;
    }
    if (environment_.empty()) {
        fail(ServicesException("remote configuration: no environment id is set"));
        return task;
    }
    // Invalid UTF-8 in the attributes is replaced, where a plain dump would throw. Without a valid
    // session the token is empty and the request goes out with no Authorization header.
    auto req = HttpRequest::Post(
        CloudServices::Address() + "/config/v1/" + PercentEncode(environment_),
        json{{"userAttributes", std::move(userAttributes)}, {"appAttributes", std::move(appAttributes)}}.dump(
            -1, ' ', false, json::error_handler_t::replace),
        Authentication::Instance().SessionToken());
    // Copied, since SetEnvironmentID may be called before the answer comes; the settings are then
    // still kept under the environment they were asked for.
    std::string environment = environment_;
    RequestOnMainThread(req, [this, source, fail, environment](HttpResult r) {
        try {
            // No answer, 503 or 429 falls back to the kept settings, while 403 or 404 fails the
            // fetch below.
            bool unreachable = !r.reached() || r.status >= 500 || r.status == 429;
            if (unreachable) {
                auto cached = Cached(environment);
                int origin =
                    cached ? static_cast<int>(ConfigOrigin::Cached) : static_cast<int>(ConfigOrigin::Default);
                // With nothing kept, an empty set is applied and the fetch still succeeds; every
                // getter then returns its fallback.
                Complete(origin, cached.value_or(json::object()));
                source->SetResult(applied_);
                return;
            }
            if (r.status != 200) {
                std::string reason;
                json e = json::parse(r.body, nullptr, false);
                if (e.is_object() && e.contains("error") && e["error"].is_string())
                    reason = e["error"].get<std::string>();
                // Reads "the services answered 403: reason", or stops after the number when the
                // body holds no error text.
                fail(RequestFailedException(
                    r.status, fmt::format("remote configuration: the services answered {}{}{}", r.status,
                                          reason.empty() ? "" : ": ", reason)));
                return;
            }
            json j = json::parse(r.body, nullptr, false);
            if (!j.is_object() || !j.contains("settings") || !j["settings"].is_object()) {
                fail(RequestFailedException(r.status, "remote configuration: the answer is malformed"));
                return;
            }
            json settings = j["settings"];
            std::string why;
            // Written before Complete, which takes the settings over. A failed write costs only a
            // warning: this run still uses what it fetched.
            if (!WritePrivateJson(CacheFile(), json{{"environmentId", environment}, {"settings", settings}},
                                  &why))
                engine::Debug::LogWarning(fmt::format(
                    "CloudServices: the configuration could not be kept for later runs ({})", why));
            Complete(static_cast<int>(ConfigOrigin::Remote), std::move(settings));
            source->SetResult(applied_);
        } catch (...) {
            // A handler's error reaches whoever awaits the fetch.
            source->SetException(std::current_exception());
        }
    });
    return task;
}

bool RemoteConfig::HasKey(const std::string& key) const {
    return applied_.contains(key);
}

// Integers are accepted too. A number beyond float's range, such as 1e39, gives the fallback, as
// converting it would be undefined.
float RemoteConfig::GetFloat(const std::string& key, float fallback) const {
    auto it = applied_.find(key);
    if (it == applied_.end() || !it->is_number()) return fallback;
    double v = it->get<double>();
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return fallback;
    return static_cast<float>(v);
}

// Strict about the type: 1 or "true" gives the fallback.
bool RemoteConfig::GetBool(const std::string& key, bool fallback) const {
    auto it = applied_.find(key);
    return it != applied_.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Only numbers written as integers count, so 3.0 gives the fallback, as does a value outside 32
// bits.
int32_t RemoteConfig::GetInt(const std::string& key, int32_t fallback) const {
    auto it = applied_.find(key);
    if (it == applied_.end() || !it->is_number_integer()) return fallback;
    // The parser stores non-negative integers as unsigned. They are compared as such because one
    // above the int64_t range would turn negative if read as signed. 3000000000 exceeds 2147483647
    // and gives the fallback.
    if (it->is_number_unsigned()) {
        auto u = it->get<uint64_t>();
        return u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? fallback
                                                                              : static_cast<int32_t>(u);
    }
    // Negative values from the parser end up here: -5 is returned, -3000000000 gives the fallback.
    auto v = it->get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return fallback;
    return static_cast<int32_t>(v);
}

}  // namespace platform::cloud
