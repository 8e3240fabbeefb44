#pragma once
// Where the house-ads SDK gets its adverts. The SDK asks a supply for one advert of a kind at a time
// and tells it of every impression; both calls run on the SDK's own thread, never the main thread, so
// a supply may block (an HTTP round trip) and must be safe to call from that thread while tests
// or the main thread change its settings.
//
// The in-process supply serves the game's own house adverts with outcomes set per advert kind, so
// tests and a person at the debug panel can drive every path: fill, no fill, load error, and a fill
// whose show fails.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace platform {

enum class AdKind { Interstitial, Rewarded };
const char* NameOf(AdKind kind);  // "interstitial", "rewarded"

// One advert as the supply hands it over.
struct AdCreative {
    std::string id;              // the supply's name for this advert
    std::string headline;        // big text of the house advert
    std::string body;            // a line under it
    std::string callToAction;    // caption of its action button
    double durationSeconds = 5;  // interstitial: until the close control appears; rewarded: the video
    double revenue = 0;          // what one impression earns, in US dollars
    std::string rewardName;      // rewarded only
    int rewardAmount = 0;
    bool failsToShow = false;  // the supply wants this one to fail when it is shown
};

struct AdLoadResult {
    enum class Status { Filled, NoFill, Error };
    Status status = Status::NoFill;
    AdCreative creative;  // when Filled
    int errorCode = 0;    // when NoFill or Error
    std::string errorDescription;
};

// What the SDK reports of an impression.
struct AdImpression {
    AdKind kind = AdKind::Interstitial;
    std::string impressionId;  // unique: a report sent twice counts once
    std::string creativeId;
    std::string placement;
    double revenue = 0;
};

class AdSupply {
public:
    virtual ~AdSupply() = default;
    // Called once when the SDK starts, with the game's application key; false with a reason when
    // the supply refuses the key or cannot be reached (the SDK then serves nothing).
    virtual bool Start(const std::string& appKey, std::string* error) = 0;
    virtual AdLoadResult Load(AdKind kind) = 0;
    virtual void ReportImpression(const AdImpression& impression) = 0;
};

// How the in-process supply answers a load of one kind.
enum class AdOutcome { Fill, NoFill, LoadError, ShowFailure };
const char* NameOf(AdOutcome outcome);  // "fill", "no_fill", "load_error", "show_failure"
// Reads one of those names; false when the text is none of them.
bool ParseAdOutcome(const std::string& text, AdOutcome* out);

// The house adverts for Tallowen, kept in memory. Every kind fills until told otherwise.
class InProcessAdSupply : public AdSupply {
public:
    void SetOutcome(AdKind kind, AdOutcome outcome);
    AdOutcome outcome(AdKind kind) const;
    // Impressions reported so far of one kind.
    int64_t impressions(AdKind kind) const;
    int loads(AdKind kind) const;

    bool Start(const std::string& appKey, std::string* error) override;
    AdLoadResult Load(AdKind kind) override;
    void ReportImpression(const AdImpression& impression) override;

    // The house advert of a kind, as this supply and the services server both serve it.
    static AdCreative HouseAdvert(AdKind kind);

private:
    mutable std::mutex mutex_;
    std::map<AdKind, AdOutcome> outcomes_;
    std::map<AdKind, int64_t> impressions_;
    std::map<AdKind, int> loads_;
};

}  // namespace platform
