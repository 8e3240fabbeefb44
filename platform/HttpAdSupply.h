#pragma once
// Adverts from the services server's ads module (server/AdsModule.h) over HTTP: the start checks the
// application key, each load asks for one advert of a kind, each impression is reported to be
// counted. Calls block (connect within 3 s, answer within 5 s) and run on the SDK's thread. Whatever
// the server or the network answers is checked before use: a refused, broken or malformed answer is
// a load error with its reason, never a crash.
#include <mutex>
#include <string>

#include "platform/AdSupply.h"

namespace platform {

class HttpAdSupply : public AdSupply {
public:
    // `baseUrl`: "http://127.0.0.1:39161" or "https://..."; a trailing '/' is dropped.
    explicit HttpAdSupply(std::string baseUrl);

    // False (with the reason) for an address that is not http or https.
    static bool ValidBaseUrl(const std::string& url, std::string* why);

    bool Start(const std::string& appKey, std::string* error) override;
    AdLoadResult Load(AdKind kind) override;
    void ReportImpression(const AdImpression& impression) override;

    std::string baseUrl() const;
    // The services moved: later calls go to `baseUrl`. Any thread.
    void SetBaseUrl(std::string baseUrl);

private:
    mutable std::mutex mutex_;  // baseUrl_
    std::string baseUrl_;
    std::string appKey_;
};

}  // namespace platform
