#include "server/Tools.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <ostream>
#include <vector>

#include "server/AdsModule.h"
#include "server/Store.h"

namespace services {

namespace {
std::string UtcText(int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}
}  // namespace

int ListEvents(const std::string& dataDir, int limit, std::ostream& out, std::ostream& err) {
    auto path = std::filesystem::path(dataDir) / "services.db";
    if (!std::filesystem::exists(path)) {
        err << "tallowen-services: no store in " << dataDir << "\n";
        return 1;
    }
    try {
        Store store(path.string());
        Statement exists(store.handle(),
                         "SELECT 1 FROM sqlite_master WHERE type='table' AND name='analytics_events'");
        if (!exists.Step()) {
            out << "no events\n";
            return 0;
        }
        Statement q(store.handle(),
                    "SELECT received_at, player_id, name, params FROM "
                    "(SELECT * FROM analytics_events ORDER BY id DESC LIMIT ?1) ORDER BY id");
        q.Bind(1, static_cast<int64_t>(limit));
        int n = 0;
        while (q.Step()) {
            out << fmt::format("{} {} {} {}\n", UtcText(q.Int(0)), q.Text(1), q.Text(2), q.Text(3));
            ++n;
        }
        if (n == 0) out << "no events\n";
        return 0;
    } catch (const StoreError& e) {
        err << "tallowen-services: " << e.what() << "\n";
        return 1;
    }
}

int ListAds(const std::string& dataDir, std::ostream& out, std::ostream& err) {
    auto path = std::filesystem::path(dataDir) / "services.db";
    if (!std::filesystem::exists(path)) {
        err << "tallowen-services: no store in " << dataDir << "\n";
        return 1;
    }
    try {
        Store store(path.string());
        auto ads = MakeSqliteAdsStore(store);
        auto counts = ads->ImpressionCounts();
        for (const char* kind : {"interstitial", "rewarded"}) {
            int64_t n = counts.count(kind) ? counts[kind] : 0;
            out << fmt::format("{}: {}, {} impression{}\n", kind, ads->Outcome(kind), n, n == 1 ? "" : "s");
        }
        return 0;
    } catch (const StoreError& e) {
        err << "tallowen-services: " << e.what() << "\n";
        return 1;
    }
}

int SetAdOutcome(const std::string& dataDir, const std::string& kind, const std::string& outcome,
                 std::ostream& out, std::ostream& err) {
    if (!IsAdKind(kind)) {
        err << "tallowen-services: the advert kind is interstitial or rewarded\n";
        return 2;
    }
    if (!IsAdOutcome(outcome)) {
        err << "tallowen-services: the outcome is fill, no_fill, load_error or show_failure\n";
        return 2;
    }
    try {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        Store store((std::filesystem::path(dataDir) / "services.db").string());
        MakeSqliteAdsStore(store)->SetOutcome(kind, outcome);
        out << kind << ": " << outcome << "\n";
        return 0;
    } catch (const StoreError& e) {
        err << "tallowen-services: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace services
