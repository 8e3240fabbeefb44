/*
 * Takes batches of analytics events from signed-in players and stores each batch at most once.
 * Intake checks the complete body and builds a list of events before it touches the store, so one
 * bad event refuses the whole batch and nothing of it is kept. AddBatch then writes the batch and
 * its events in one transaction, using the player and batch id to recognise a repeat. A client can
 * therefore resend a batch under the same id whenever an answer was lost.
 */
#include "server/AnalyticsModule.h"

#include <fmt/format.h>

#include <chrono>

namespace services {

namespace {
// kMaxName and kMaxText count bytes, not characters, so text outside ASCII reaches them sooner.
constexpr size_t kMaxEvents = 500, kMaxParams = 32, kMaxName = 64, kMaxText = 256;

// dash decides whether '-' is allowed: batch ids may contain it, event names may not, so
// "level-up" passes as a batchId and fails as a name.
bool IsWord(const std::string& s, size_t max, bool dash) {
    if (s.empty() || s.size() > max) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
              (dash && c == '-')))
            return false;
    return true;
}

class SqliteAnalyticsStore : public AnalyticsStore {
public:
    explicit SqliteAnalyticsStore(Store& s) : store_(s) {
        // Batches are keyed by player and batch id together, so two players may use the same
        // batchId without clashing.
        s.Schema(
            "CREATE TABLE IF NOT EXISTS analytics_batches (player_id TEXT NOT NULL, batch_id TEXT NOT NULL,"
            " received_at INTEGER NOT NULL, PRIMARY KEY (player_id, batch_id));"
            "CREATE TABLE IF NOT EXISTS analytics_events (id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " received_at INTEGER NOT NULL, player_id TEXT NOT NULL, batch_id TEXT NOT NULL, name TEXT NOT "
            "NULL,"
            " time INTEGER NOT NULL, params TEXT NOT NULL);");
        batch_ = s.Prepare(
            "INSERT OR IGNORE INTO analytics_batches (player_id, batch_id, received_at) VALUES (?1, ?2, ?3)");
        event_ = s.Prepare(
            "INSERT INTO analytics_events (received_at, player_id, batch_id, name, time, params)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    }
    bool AddBatch(const std::string& playerId, const std::string& batchId, int64_t receivedAt,
                  const std::vector<Event>& events) override {
        bool fresh = false;
        // If an event insert fails, the batch row is undone as well. Otherwise a retry would be
        // taken for a duplicate and its events would be lost.
        store_.Transaction([&] {
            batch_->Bind(1, playerId).Bind(2, batchId).Bind(3, receivedAt).Run();
            // Read right after the batch insert, because the event inserts below change the count.
            // Zero means that this player already sent this batch.
            fresh = store_.Changes() > 0;
            // Leaves only the lambda: the transaction ends normally with nothing added, and
            // AddBatch returns false.
            if (!fresh) return;
            for (const Event& e : events)
                event_->Bind(1, receivedAt)
                    .Bind(2, playerId)
                    .Bind(3, batchId)
                    .Bind(4, e.name)
                    .Bind(5, e.time)
                    .Bind(6, e.params)
                    .Run();
        });
        return fresh;
    }

private:
    Store& store_;
    std::unique_ptr<Statement> batch_, event_;
};
}  // namespace

std::unique_ptr<AnalyticsStore> MakeSqliteAnalyticsStore(Store& store) {
    return std::make_unique<SqliteAnalyticsStore>(store);
}

void AnalyticsModule::Open(ServiceContext& context) {
    store_ = MakeSqliteAnalyticsStore(context.store);
    // Needs a session because request.playerId becomes part of the batch key and of each event
    // row.
    context.router.Post(
        "/analytics/v1/events", [this](Request& r) { return Intake(r); }, Access::WithSession);
}

Response AnalyticsModule::Intake(Request& request) {
    Response refusal;
    auto body = JsonBody(request, &refusal);
    if (!body) return refusal;
    if (!body->is_object()) return Response::Error(400, "the body must be an object");
    auto batchIt = body->find("batchId");
    if (batchIt == body->end() || !batchIt->is_string() || !IsWord(batchIt->get<std::string>(), 64, true))
        return Response::Error(400, "batchId must be 1-64 characters of letters, digits, '_' or '-'");
    auto eventsIt = body->find("events");
    if (eventsIt == body->end() || !eventsIt->is_array() || eventsIt->empty() ||
        eventsIt->size() > kMaxEvents)
        return Response::Error(400, fmt::format("events must be an array of 1 to {} events", kMaxEvents));

    std::vector<AnalyticsStore::Event> events;
    events.reserve(eventsIt->size());
    for (size_t i = 0; i < eventsIt->size(); ++i) {
        const Json& e = (*eventsIt)[i];
        // Puts the event's zero-based position before the reason, so a fault in the third event
        // reads "events[2]: ...".
        auto bad = [&](std::string_view why) {
            return Response::Error(400, fmt::format("events[{}]: {}", i, why));
        };
        if (!e.is_object()) return bad("must be an object");
        auto name = e.find("name");
        if (name == e.end() || !name->is_string() || !IsWord(name->get<std::string>(), kMaxName, false))
            return bad("name must be 1-64 characters of letters, digits or '_'");
        AnalyticsStore::Event ev;
        ev.name = name->get<std::string>();
        auto time = e.find("time");
        // time is optional; when it is missing, ev.time stays as the Event was constructed.
        if (time != e.end()) {
            // The JSON library counts unsigned values as integers too, so only a signed one can be
            // negative. Fractions such as 1.5 are not integers and are refused.
            if (!time->is_number_integer() ||
                (time->is_number_integer() && !time->is_number_unsigned() && time->get<int64_t>() < 0))
                return bad("time must be a non-negative integer of Unix milliseconds");
            // Must precede the conversion to int64_t: 9223372036854775808 is a valid unsigned
            // value but one more than the signed type can hold.
            if (time->is_number_unsigned() && time->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
                return bad("time is out of range");
            ev.time = time->get<int64_t>();
        }
        Json params = Json::object();
        auto p = e.find("params");
        if (p != e.end()) {
            if (!p->is_object()) return bad("params must be an object");
            if (p->size() > kMaxParams) return bad(fmt::format("at most {} params", kMaxParams));
            for (auto& [k, v] : p->items()) {
                if (k.empty() || k.size() > kMaxName) return bad("a param name must be 1-64 characters");
                // Texts are measured through a reference, without copying. Numbers have no limit
                // here, and booleans, nulls, arrays and nested objects are refused.
                if (v.is_string()) {
                    if (v.get_ref<const std::string&>().size() > kMaxText)
                        return bad(fmt::format("param {} is longer than {} bytes", k, kMaxText));
                } else if (!v.is_number()) {
                    return bad(fmt::format("param {} must be a text or a number", k));
                }
            }
            params = *p;
        }
        // Compact JSON with non-ASCII text left unescaped. The replace handler puts U+FFFD in
        // place of invalid UTF-8, where the default would throw. Without params the column holds
        // "{}".
        ev.params = params.dump(-1, ' ', false, Json::error_handler_t::replace);
        events.push_back(std::move(ev));
    }
    // received_at is in seconds, while an event's own time is in milliseconds; convert before
    // comparing the two.
    int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    bool fresh = store_->AddBatch(request.playerId, batchIt->get<std::string>(), now, events);
    // A duplicate is still a 200. Three events sent twice give accepted 3 with duplicate false,
    // then accepted 0 with duplicate true.
    return Response::MakeJson(200, Json{{"accepted", fresh ? events.size() : 0}, {"duplicate", !fresh}});
}

}  // namespace services
