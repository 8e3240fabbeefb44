/*
 * Turns each ad request into a blocking JSON POST and the answer into a bool, an AdLoadResult or a
 * log line. Start stores the application key that Load and ReportImpression send, so it has to run
 * first. Post fetches the answer, Reason words a failure, and the field helpers check type and
 * range before Load hands an advert on. The mutex covers only the base address, which is copied
 * out before each call, so it is not held while the network is busy.
 */
#include "platform/HttpAdSupply.h"

#include <fmt/format.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/web/HttpClient.h"

namespace platform {

namespace {

constexpr size_t kMaxAnswer = 64 * 1024;

struct Answer {
    long status = 0;  // 0: no HTTP answer
    std::string body;
    std::string error;
};

Answer Post(const std::string& url, const std::string& body) {
    engine::HttpClient::Request request;
    request.method = "POST";
    request.url = url;
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = body;
    request.connectTimeoutMs = 3000;
    request.totalTimeoutMs = 5000;
    request.maxBodyBytes = kMaxAnswer;
    // One client a thread, so the connection of one call serves the next (the SDK's calls come one
    // after another from its own thread): a start and its first loads were three connections.
    thread_local engine::HttpClient client;
    engine::HttpClient::Response r = client.Perform(request);
    Answer a;
    // On failure the status stays 0 and only the error text is kept; Reason relies on that to tell
    // a network failure from an HTTP refusal.
    if (r.ok()) {
        a.status = r.status;
        a.body = std::move(r.body);
    } else {
        a.error = std::move(r.error);
    }
    return a;
}

// Prefers the server's own words: status 403 with {"error": "unknown key"} gives "HTTP 403:
// unknown key", and a body that is not such an object gives "HTTP 403".
std::string Reason(const Answer& a) {
    if (a.status == 0) return a.error.empty() ? std::string("no answer") : a.error;
    // With exceptions turned off, a malformed body yields a discarded value, which fails
    // is_object() instead of throwing.
    auto j = nlohmann::json::parse(a.body, nullptr, false);
    std::string why = j.is_object() && j.contains("error") && j["error"].is_string()
                          ? j["error"].get<std::string>()
                          : std::string();
    if (why.size() > 200) why.resize(200);
    return why.empty() ? fmt::format("HTTP {}", a.status) : fmt::format("HTTP {}: {}", a.status, why);
}

// A text field of at most `max` bytes, or false.
bool TextField(const nlohmann::json& j, const char* key, size_t max, std::string* out, bool required = true) {
    auto it = j.find(key);
    // A missing optional field counts as success and leaves *out alone, so the caller's default
    // stands. A field that is present with the wrong type fails even when it is optional.
    if (it == j.end()) return !required;
    if (!it->is_string() || it->get_ref<const std::string&>().size() > max) return false;
    *out = it->get<std::string>();
    return true;
}

bool NumberField(const nlohmann::json& j, const char* key, double lo, double hi, double* out, bool required) {
    auto it = j.find(key);
    if (it == j.end()) return !required;
    if (!it->is_number()) return false;
    double v = it->get<double>();
    // Both bounds are allowed, so a duration of 120 passes and 121 fails. The negated form also
    // rejects NaN, for which each comparison is false.
    if (!(v >= lo && v <= hi)) return false;
    *out = v;
    return true;
}

AdLoadResult LoadError(std::string why) {
    AdLoadResult r;
    r.status = AdLoadResult::Status::Error;
    r.errorCode = 1002;
    r.errorDescription = "Load failed: " + why;
    return r;
}

}  // namespace

HttpAdSupply::HttpAdSupply(std::string baseUrl) {
    SetBaseUrl(std::move(baseUrl));
}

void HttpAdSupply::SetBaseUrl(std::string baseUrl) {
    while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
    // The slashes are stripped before the lock is taken, so it covers just the assignment. They
    // have to go because the request paths start with one.
    std::lock_guard lock(mutex_);
    baseUrl_ = std::move(baseUrl);
}

std::string HttpAdSupply::baseUrl() const {
    std::lock_guard lock(mutex_);
    return baseUrl_;
}

bool HttpAdSupply::ValidBaseUrl(const std::string& url, std::string* why) {
    bool ok =
        (url.rfind("http://", 0) == 0 && url.size() > 7) || (url.rfind("https://", 0) == 0 && url.size() > 8);
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and count
    // as blanks.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ') ok = false;
    if (!ok && why) *why = "the services address must be an http:// or https:// address without blanks";
    return ok;
}

bool HttpAdSupply::Start(const std::string& appKey, std::string* error) {
    // Stored before the request and kept even when the service refuses the start.
    appKey_ = appKey;
    Answer a = Post(baseUrl() + "/ads/v1/start", nlohmann::json{{"appKey", appKey}}.dump());
    if (a.status == 200) return true;
    if (error) *error = "the ads service refused the start: " + Reason(a);
    return false;
}

AdLoadResult HttpAdSupply::Load(AdKind kind) {
    Answer a =
        Post(baseUrl() + "/ads/v1/load", nlohmann::json{{"appKey", appKey_}, {"kind", NameOf(kind)}}.dump());
    if (a.status != 200) return LoadError(Reason(a));
    auto j = nlohmann::json::parse(a.body, nullptr, false);
    if (!j.is_object() || !j.contains("status") || !j["status"].is_string())
        return LoadError("unreadable answer");
    std::string status = j["status"].get<std::string>();
    AdLoadResult r;
    // Having no advert is a regular answer with its own status and code, kept apart from LoadError
    // so that callers can tell the two.
    if (status == "no_fill") {
        r.status = AdLoadResult::Status::NoFill;
        r.errorCode = 1001;
        r.errorDescription = "No fill";
        return r;
    }
    if (status != "fill" || !j.contains("creative") || !j["creative"].is_object())
        return LoadError("unreadable answer");
    const auto& c = j["creative"];
    AdCreative& ad = r.creative;
    // Revenue and amount are optional and stay 0 when absent. The duration is required, so its
    // initial 5 never reaches a filled advert.
    double duration = 5, revenue = 0, amount = 0;
    // The chain stops at the first bad field. Fields already written to r.creative do no harm, as
    // the failure path returns a new result from LoadError.
    bool ok = TextField(c, "id", 64, &ad.id) && !ad.id.empty() &&
              TextField(c, "headline", 120, &ad.headline) && TextField(c, "body", 240, &ad.body) &&
              TextField(c, "callToAction", 60, &ad.callToAction) &&
              NumberField(c, "durationSeconds", 1, 120, &duration, true) &&
              NumberField(c, "revenue", 0, 1000, &revenue, false) &&
              TextField(c, "rewardName", 60, &ad.rewardName, false) &&
              NumberField(c, "rewardAmount", 0, 1e6, &amount, false);
    if (!ok) return LoadError("unreadable advert");
    ad.durationSeconds = duration;
    ad.revenue = revenue;
    // The upper limit of 1e6 checked above makes the value fit an int; a fraction is cut off, so
    // 2.9 becomes 2.
    ad.rewardAmount = static_cast<int>(amount);
    // Read from the top level of the answer, beside the creative. Unlike the advert's fields, a
    // missing or non-boolean value just means false.
    auto fails = j.find("showFailure");
    ad.failsToShow = fails != j.end() && fails->is_boolean() && fails->get<bool>();
    r.status = AdLoadResult::Status::Filled;
    return r;
}

void HttpAdSupply::ReportImpression(const AdImpression& impression) {
    nlohmann::json body{{"appKey", appKey_},
                        {"kind", NameOf(impression.kind)},
                        {"impressionId", impression.impressionId},
                        {"creativeId", impression.creativeId},
                        {"placement", impression.placement},
                        {"revenue", impression.revenue}};
    Answer a = Post(baseUrl() + "/ads/v1/impressions", body.dump());
    // The caller gets no result: a failed report is logged and not sent again.
    if (a.status != 200) engine::Debug::LogWarning("HouseAds: an impression was not counted: " + Reason(a));
}

}  // namespace platform
