/*
 * Answers the ads SDK's start, load and impression calls from settings and records kept in SQLite.
 * Each handler first passes the request through Checked, which parses the body and compares the
 * application key, and the two that need a kind then go through KindOf. Both helpers return
 * nothing and fill in the refusal when they reject, so a handler simply returns that refusal. Load
 * turns the stored outcome into an answer, while Impression validates its fields and leaves
 * duplicate detection to the table's primary key.
 */
#include "server/AdsModule.h"

#include <fmt/format.h>

#include <chrono>

namespace services {

namespace {

// Compares against explicit ASCII ranges, so the result does not depend on the locale and bytes of
// accented letters are refused. A length of exactly 64 is accepted.
bool IsId(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}

// The house adverts: the game advertising itself.
Json Creative(const std::string& kind) {
    // Any kind other than "rewarded" gets the interstitial below. Load calls this only with a kind
    // that KindOf has accepted, and the reward fields appear only in the rewarded advert.
    if (kind == "rewarded")
        return Json{{"id", "house-rewarded-tallowen"},
                    {"headline", "Tallowen"},
                    {"body", "Watch to the end to unlock your theme"},
                    {"callToAction", "Play Tallowen"},
                    {"durationSeconds", 10},
                    {"revenue", 0.0},
                    {"rewardName", "theme"},
                    {"rewardAmount", 1}};
    return Json{{"id", "house-interstitial-tallowen"},
                {"headline", "Tallowen"},
                {"body", "Two players, one rope. Pull harder!"},
                {"callToAction", "Play Tallowen"},
                {"durationSeconds", 5},
                {"revenue", 0.0}};
}

// Keeps one outcome per advert kind and one row per impression id. The statements are prepared
// once and reused, after the schema call has made sure their tables exist.
class SqliteAdsStore : public AdsStore {
public:
    explicit SqliteAdsStore(Store& s) : store_(s) {
        s.Schema(
            "CREATE TABLE IF NOT EXISTS ads_settings (kind TEXT PRIMARY KEY, outcome TEXT NOT NULL);"
            "CREATE TABLE IF NOT EXISTS ads_impressions (impression_id TEXT PRIMARY KEY, kind TEXT NOT NULL,"
            " creative_id TEXT NOT NULL, placement TEXT NOT NULL, revenue REAL NOT NULL,"
            " received_at INTEGER NOT NULL);");
        outcome_ = s.Prepare("SELECT outcome FROM ads_settings WHERE kind = ?1");
        // kind is the primary key, so setting an outcome again overwrites the row instead of
        // failing on the duplicate.
        setOutcome_ = s.Prepare(
            "INSERT INTO ads_settings (kind, outcome) VALUES (?1, ?2)"
            " ON CONFLICT(kind) DO UPDATE SET outcome = excluded.outcome");
        // A repeated impression_id is skipped without an error and the first row stays untouched,
        // whatever the repeat says about revenue or placement.
        impression_ = s.Prepare(
            "INSERT OR IGNORE INTO ads_impressions (impression_id, kind, creative_id, placement, revenue,"
            " received_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        counts_ = s.Prepare("SELECT kind, COUNT(*) FROM ads_impressions GROUP BY kind");
    }
    std::string Outcome(const std::string& kind) override {
        outcome_->Bind(1, kind);
        // The text is copied before Reset, which ends the row it was read from.
        std::string o = outcome_->Step() ? outcome_->Text(0) : "fill";
        outcome_->Reset();
        // A stored text that is not a known outcome counts as "fill", so Load only has to deal
        // with the four known values.
        return IsAdOutcome(o) ? o : "fill";
    }
    void SetOutcome(const std::string& kind, const std::string& outcome) override {
        setOutcome_->Bind(1, kind).Bind(2, outcome).Run();
    }
    bool AddImpression(const std::string& impressionId, const std::string& kind,
                       const std::string& creativeId, const std::string& placement, double revenue,
                       int64_t receivedAt) override {
        impression_->Bind(1, impressionId)
            .Bind(2, kind)
            .Bind(3, creativeId)
            .Bind(4, placement)
            .Bind(5, revenue)
            .Bind(6, receivedAt)
            .Run();
        // Zero changes means the insert was ignored as a duplicate. This must directly follow the
        // insert, before another statement alters the count.
        return store_.Changes() > 0;
    }
    std::map<std::string, int64_t> ImpressionCounts() override {
        // Kinds without a single impression are absent from the result, not listed with zero.
        std::map<std::string, int64_t> counts;
        while (counts_->Step()) counts[counts_->Text(0)] = counts_->Int(1);
        counts_->Reset();
        return counts;
    }

private:
    Store& store_;
    std::unique_ptr<Statement> outcome_, setOutcome_, impression_, counts_;
};

}  // namespace

// The result keeps a reference to store, which must therefore outlive it.
std::unique_ptr<AdsStore> MakeSqliteAdsStore(Store& store) {
    return std::make_unique<SqliteAdsStore>(store);
}

bool IsAdKind(const std::string& kind) {
    return kind == "interstitial" || kind == "rewarded";
}

// The exact, case-sensitive spellings that Load compares against. A new outcome needs a branch
// there too, or it would be answered as a plain fill.
bool IsAdOutcome(const std::string& outcome) {
    return outcome == "fill" || outcome == "no_fill" || outcome == "load_error" || outcome == "show_failure";
}

void AdsModule::Open(ServiceContext& context) {
    // The store and the key are in place before the routes whose handlers use them. Those handlers
    // capture this, so the module must outlive any request the router passes to them.
    store_ = MakeSqliteAdsStore(context.store);
    appKey_ = context.options.adsAppKey;
    context.router.Post("/ads/v1/start", [this](Request& r) { return Start(r); });
    context.router.Post("/ads/v1/load", [this](Request& r) { return Load(r); });
    context.router.Post("/ads/v1/impressions", [this](Request& r) { return Impression(r); });
}

// Checks run from general to specific: readable JSON, an object, a text appKey, then the right
// one. The first three fail with the parser's refusal or a 400, a wrong key with 403. On success
// the whole body is returned, so handlers do not parse it twice.
std::optional<Json> AdsModule::Checked(Request& request, Response* refusal) {
    auto body = JsonBody(request, refusal);
    if (!body) return std::nullopt;
    if (!body->is_object()) {
        *refusal = Response::Error(400, "the body must be an object");
        return std::nullopt;
    }
    auto key = body->find("appKey");
    if (key == body->end() || !key->is_string()) {
        *refusal = Response::Error(400, "appKey must be a text");
        return std::nullopt;
    }
    // With no key configured every request is refused. Without the empty test, a request sending
    // "" as its appKey would match.
    if (appKey_.empty() || key->get<std::string>() != appKey_) {
        *refusal = Response::Error(403, "unknown application key");
        return std::nullopt;
    }
    return body;
}

namespace {
// The body's "kind", or nothing with the refusal filled in.
std::optional<std::string> KindOf(const Json& body, Response* refusal) {
    auto kind = body.find("kind");
    if (kind == body.end() || !kind->is_string() || !IsAdKind(kind->get<std::string>())) {
        *refusal = Response::Error(400, "kind must be \"interstitial\" or \"rewarded\"");
        return std::nullopt;
    }
    return kind->get<std::string>();
}
}  // namespace

Response AdsModule::Start(Request& request) {
    Response refusal;
    // Nothing is recorded for a start; the answer only confirms that the key was accepted.
    if (!Checked(request, &refusal)) return refusal;
    return Response::MakeJson(200, Json{{"started", true}});
}

Response AdsModule::Load(Request& request) {
    Response refusal;
    auto body = Checked(request, &refusal);
    if (!body) return refusal;
    auto kind = KindOf(*body, &refusal);
    if (!kind) return refusal;
    // Read from the store on each load, so a changed setting applies to the very next request
    // without a restart.
    std::string outcome = store_->Outcome(*kind);
    if (outcome == "no_fill") return Response::MakeJson(200, Json{{"status", "no_fill"}});
    if (outcome == "load_error")
        return Response::Error(500, "the advert could not be loaded (set so for tests)");
    // "show_failure" is answered like a fill, with a complete creative, and differs only in
    // showFailure being true: the load succeeds and the failure belongs to the later show.
    return Response::MakeJson(
        200,
        Json{{"status", "fill"}, {"creative", Creative(*kind)}, {"showFailure", outcome == "show_failure"}});
}

Response AdsModule::Impression(Request& request) {
    Response refusal;
    auto body = Checked(request, &refusal);
    if (!body) return refusal;
    auto kind = KindOf(*body, &refusal);
    if (!kind) return refusal;
    std::string ids[3];
    // Same order as ids: 0 is the impression, 1 the creative and 2 the placement, as AddImpression
    // below relies on. The first invalid field ends the request and is named in the message.
    const char* names[3] = {"impressionId", "creativeId", "placement"};
    for (int i = 0; i < 3; ++i) {
        auto it = body->find(names[i]);
        if (it == body->end() || !it->is_string() || !IsId(it->get<std::string>()))
            return Response::Error(
                400, fmt::format("{} must be 1-64 characters of letters, digits, '_' or '-'", names[i]));
        ids[i] = it->get<std::string>();
    }
    auto revenue = body->find("revenue");
    // The type test must come first, because get<double> throws on a value that is not a number.
    // Both ends of the range are accepted: 0 and 1000 pass.
    if (revenue == body->end() || !revenue->is_number() || revenue->get<double>() < 0 ||
        revenue->get<double>() > 1000)
        return Response::Error(400, "revenue must be a number from 0 to 1000");
    // Whole seconds, unlike the milliseconds of the account tokens.
    int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // A repeat is a normal 200 with counted false, so a client that lost the first answer can stop
    // retrying.
    bool counted = store_->AddImpression(ids[0], *kind, ids[1], ids[2], revenue->get<double>(), now);
    return Response::MakeJson(200, Json{{"counted", counted}});
}

}  // namespace services
