#pragma once
// Analytics intake: the game uploads its events in batches, each with an id of its own choosing; a
// batch id already received from that player is acknowledged again and stored nothing, so an upload
// retried after a lost answer never counts its events twice.
//
//   POST /analytics/v1/events  (session)
//        {"batchId": "...", "events": [{"name": "level_end", "time": 1767225600123,
//                                       "params": {"k": "text" | 12 | 0.5}}]}
//     -> 200 {"accepted": n, "duplicate": false}
//
// Bounds: batch id 1-64 characters of [A-Za-z0-9_-]; 1-500 events; a name 1-64 characters of
// [A-Za-z0-9_]; time a non-negative integer (Unix milliseconds); at most 32 parameters, keys 1-64
// characters, text values at most 256 bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/Module.h"

namespace services {

class AnalyticsStore {
public:
    struct Event {
        std::string name;
        int64_t time = 0;
        std::string params;  // the parameters as a JSON object text
    };
    virtual ~AnalyticsStore() = default;
    // Stores the batch's events in one transaction; false (storing nothing) when that player's batch
    // id was seen before.
    virtual bool AddBatch(const std::string& playerId, const std::string& batchId, int64_t receivedAt,
                          const std::vector<Event>& events) = 0;
};

std::unique_ptr<AnalyticsStore> MakeSqliteAnalyticsStore(Store& store);

class AnalyticsModule : public Module {
public:
    std::string_view Name() const override { return "analytics"; }
    void Open(ServiceContext& context) override;

private:
    Response Intake(Request& request);
    std::unique_ptr<AnalyticsStore> store_;
};

}  // namespace services
