/*
 * Answers advert loads from memory, using an outcome stored for each kind, and counts loads and
 * impressions. Settings and counters share one mutex, since the SDK's thread loads and reports
 * while other threads change outcomes or read counts.
 */
#include "platform/AdSupply.h"

namespace platform {

const char* NameOf(AdKind kind) {
    return kind == AdKind::Rewarded ? "rewarded" : "interstitial";
}

const char* NameOf(AdOutcome outcome) {
    switch (outcome) {
        case AdOutcome::Fill:
            return "fill";
        case AdOutcome::NoFill:
            return "no_fill";
        case AdOutcome::LoadError:
            return "load_error";
        case AdOutcome::ShowFailure:
            return "show_failure";
    }
    // Reached only by a value outside the enum, as the switch covers each enumerator.
    return "fill";
}

// Compares against NameOf, so the two directions cannot drift apart; a new outcome must also join
// this list. The match is exact and case-sensitive, and on failure *out is left untouched.
bool ParseAdOutcome(const std::string& text, AdOutcome* out) {
    for (AdOutcome o : {AdOutcome::Fill, AdOutcome::NoFill, AdOutcome::LoadError, AdOutcome::ShowFailure})
        if (text == NameOf(o)) {
            *out = o;
            return true;
        }
    return false;
}

// Fields not set here keep the AdCreative defaults, so revenue is 0 and an interstitial has no
// reward.
AdCreative InProcessAdSupply::HouseAdvert(AdKind kind) {
    AdCreative c;
    if (kind == AdKind::Rewarded) {
        c.id = "house-rewarded-tallowen";
        c.headline = "Tallowen";
        c.body = "Watch to the end to unlock your theme";
        c.callToAction = "Play Tallowen";
        c.durationSeconds = 10;
        c.rewardName = "theme";
        c.rewardAmount = 1;
    } else {
        c.id = "house-interstitial-tallowen";
        c.headline = "Tallowen";
        c.body = "Two players, one rope. Pull harder!";
        c.callToAction = "Play Tallowen";
        c.durationSeconds = 5;
    }
    return c;
}

void InProcessAdSupply::SetOutcome(AdKind kind, AdOutcome outcome) {
    std::lock_guard lock(mutex_);
    // Affects later loads only; a creative already returned keeps its failsToShow flag.
    outcomes_[kind] = outcome;
}

AdOutcome InProcessAdSupply::outcome(AdKind kind) const {
    std::lock_guard lock(mutex_);
    auto it = outcomes_.find(kind);
    // No entry means Fill. Using find keeps the read from inserting one.
    return it == outcomes_.end() ? AdOutcome::Fill : it->second;
}

int64_t InProcessAdSupply::impressions(AdKind kind) const {
    std::lock_guard lock(mutex_);
    auto it = impressions_.find(kind);
    return it == impressions_.end() ? 0 : it->second;
}

int InProcessAdSupply::loads(AdKind kind) const {
    std::lock_guard lock(mutex_);
    auto it = loads_.find(kind);
    return it == loads_.end() ? 0 : it->second;
}

// Accepts whatever key it is given and leaves the error text alone, as there is nothing to connect
// to.
bool InProcessAdSupply::Start(const std::string&, std::string*) {
    return true;
}

AdLoadResult InProcessAdSupply::Load(AdKind kind) {
    AdOutcome o;
    {
        // Counts the load whatever its outcome, and copies the outcome so the answer is built
        // without the lock. Calling outcome() inside this block would lock the non-recursive mutex
        // twice.
        std::lock_guard lock(mutex_);
        ++loads_[kind];
        auto it = outcomes_.find(kind);
        o = it == outcomes_.end() ? AdOutcome::Fill : it->second;
    }
    AdLoadResult r;
    switch (o) {
        case AdOutcome::NoFill:
            r.status = AdLoadResult::Status::NoFill;
            r.errorCode = 1001;
            r.errorDescription = "No fill";
            break;
        case AdOutcome::LoadError:
            r.status = AdLoadResult::Status::Error;
            r.errorCode = 1002;
            r.errorDescription = "Load failed";
            break;
        case AdOutcome::Fill:
        // A show failure still loads as Filled; only the flag on the creative differs, so the
        // failure surfaces at show time.
        case AdOutcome::ShowFailure:
            r.status = AdLoadResult::Status::Filled;
            r.creative = HouseAdvert(kind);
            r.creative.failsToShow = o == AdOutcome::ShowFailure;
            break;
    }
    return r;
}

void InProcessAdSupply::ReportImpression(const AdImpression& impression) {
    std::lock_guard lock(mutex_);
    ++impressions_[impression.kind];
}

}  // namespace platform
