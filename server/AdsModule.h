#pragma once
// House adverts for the game's ads SDK. The SDK starts with the game's application key, asks for one
// advert of a kind at a time and reports each impression; how a load of each kind is answered (fill,
// no fill, load error, or a fill whose show fails) is a setting kept in the store, changed from the
// command line (`tallowen-services ads set KIND OUTCOME`), so tests and a person can drive every path.
//
//   POST /ads/v1/start       {"appKey"}                      -> 200 {"started": true}
//   POST /ads/v1/load        {"appKey", "kind"}              -> 200 {"status": "fill", "creative": {...},
//                                                                    "showFailure": bool}
//                                                             | 200 {"status": "no_fill"}
//                                                             | 500 (the configured load error)
//   POST /ads/v1/impressions {"appKey", "kind", "impressionId", "creativeId", "placement", "revenue"}
//                                                             -> 200 {"counted": bool}
//
// The routes are public, like an ads network's: the application key (not a secret, it ships in the
// game) must be the one the server is set up for, else 403. kind is "interstitial" or "rewarded";
// ids and placements are 1-64 characters of [A-Za-z0-9_-]; revenue is a number from 0 to 1000. An
// impression id counts once: a report retried after a lost answer says "counted": false.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "server/Module.h"

namespace services {

class AdsStore {
public:
    virtual ~AdsStore() = default;
    // "fill", "no_fill", "load_error" or "show_failure"; "fill" when never set.
    virtual std::string Outcome(const std::string& kind) = 0;
    virtual void SetOutcome(const std::string& kind, const std::string& outcome) = 0;
    // False when that impression id was counted before.
    virtual bool AddImpression(const std::string& impressionId, const std::string& kind,
                               const std::string& creativeId, const std::string& placement, double revenue,
                               int64_t receivedAt) = 0;
    virtual std::map<std::string, int64_t> ImpressionCounts() = 0;
};

std::unique_ptr<AdsStore> MakeSqliteAdsStore(Store& store);

// The advert kinds and outcomes the module knows.
bool IsAdKind(const std::string& kind);
bool IsAdOutcome(const std::string& outcome);

class AdsModule : public Module {
public:
    std::string_view Name() const override { return "ads"; }
    void Open(ServiceContext& context) override;

private:
    Response Start(Request& request);
    Response Load(Request& request);
    Response Impression(Request& request);
    // The body when its appKey is the server's, else nothing with the refusal filled in.
    std::optional<Json> Checked(Request& request, Response* refusal);
    std::unique_ptr<AdsStore> store_;
    std::string appKey_;
};

}  // namespace services
