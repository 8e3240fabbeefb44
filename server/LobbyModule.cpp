/*
 * Keeps the open lobbies in memory and answers the routes that create, join, list, ping and leave
 * them. Create stores a lobby under its id, and the other handlers find it there or scan the map.
 * A lobby ends through Close, called when its host leaves or deletes it, or by Sweep when the
 * host's pings stop; Sweep runs on a timer that re-arms itself. Handlers run on the one loop
 * thread, so the map has no lock, and a pointer into it holds until Close erases that lobby.
 */
#include "server/LobbyModule.h"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <charconv>

#include "server/Tokens.h"

namespace services {

std::string NewShortCode() {
    CryptoReady();
    std::string code(6, ' ');
    // randombytes_uniform picks each letter with equal chance, which a plain remainder would not
    // do for every alphabet size.
    for (char& c : code) c = kCodeAlphabet[randombytes_uniform(static_cast<uint32_t>(kCodeAlphabet.size()))];
    return code;
}

bool LooksLikeShortCode(std::string_view code) {
    return code.size() == 6 && std::all_of(code.begin(), code.end(), [](char c) {
               return kCodeAlphabet.find(c) != std::string_view::npos;
           });
}

namespace {
// The form an id must have: 32 lowercase hex digits. The handlers answer 404 to anything else
// without searching the map.
bool IsId(std::string_view s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}
// Expects one of the six operators that Query lets through; any other text would be taken as NE.
bool Compare(int64_t a, const std::string& op, int64_t b) {
    if (op == "GT") return a > b;
    if (op == "GE") return a >= b;
    if (op == "LT") return a < b;
    if (op == "LE") return a <= b;
    if (op == "EQ") return a == b;
    return a != b;  // NE
}
}  // namespace

void LobbyModule::Open(ServiceContext& context) {
    log_ = &context.log;
    timeout_ = context.options.lobbyHeartbeatTimeout;
    auto& r = context.router;
    r.Post(
        "/lobby/v1/lobbies", [this](Request& q) { return Create(q); }, Access::WithSession);
    r.Post(
        "/lobby/v1/quickjoin", [this](Request& q) { return QuickJoin(q); }, Access::WithSession);
    r.Post(
        "/lobby/v1/query", [this](Request& q) { return Query(q); }, Access::WithSession);
    r.Post(
        "/lobby/v1/lobbies/{id}/heartbeat", [this](Request& q) { return Heartbeat(q); }, Access::WithSession);
    r.Add(
        http::verb::delete_, "/lobby/v1/lobbies/{id}/players/{player}",
        [this](Request& q) { return RemovePlayer(q); }, Access::WithSession);
    r.Add(
        http::verb::delete_, "/lobby/v1/lobbies/{id}", [this](Request& q) { return Delete(q); },
        Access::WithSession);
    timer_ = std::make_unique<boost::asio::steady_timer>(context.io);
    Arm();
}

void LobbyModule::Stop() {
    if (timer_) timer_->cancel();
}

void LobbyModule::Arm() {
    // Looks four times per timeout but at least once a second: a timeout of 400 ms gives 101 ms,
    // one of 30 s gives 1000 ms. The added millisecond keeps the period above zero for a tiny
    // timeout, where the timer would otherwise fire without pause.
    auto period = std::min<std::chrono::milliseconds>(std::chrono::milliseconds(1000),
                                                      timeout_ / 4 + std::chrono::milliseconds(1));
    timer_->expires_after(period);
    timer_->async_wait([this](const boost::system::error_code& ec) {
        if (ec) return;
        Sweep();
        Arm();
    });
}

void LobbyModule::Sweep() {
    auto now = std::chrono::steady_clock::now();
    // The ids are gathered first because erasing a lobby inside the loop over the map would
    // invalidate the loop's iterator.
    std::vector<std::string> stale;
    for (auto& [id, l] : lobbies_)
        if (now - l.lastPing > timeout_) stale.push_back(id);
    for (auto& id : stale) Close(id, "no heartbeat");
}

void LobbyModule::Close(const std::string& id, std::string_view why) {
    // The id may be the closing lobby's own: keep a copy that outlives the erase.
    const std::string closed = id;
    if (lobbies_.erase(closed) && log_) log_->Info("lobby {} closed: {}", closed, why);
}

LobbyModule::Lobby* LobbyModule::Find(std::string_view id) {
    auto it = lobbies_.find(id);
    return it == lobbies_.end() ? nullptr : &it->second;
}

// The same lobby looks different to different viewers: entries marked for members are left out,
// without a hint, for a viewer who is not among the players. Free slots are worked out here and
// not stored, so they follow the player list: 4 places with 1 player show 3.
Json LobbyModule::View(const Lobby& l, const std::string& viewer) const {
    bool member = std::find(l.players.begin(), l.players.end(), viewer) != l.players.end();
    Json players = Json::array();
    for (auto& p : l.players) players.push_back(Json{{"id", p}});
    Json data = Json::object();
    for (auto& [k, e] : l.data)
        if (!e.membersOnly || member)
            data[k] = Json{{"value", e.value}, {"visibility", e.membersOnly ? "member" : "public"}};
    return Json{{"id", l.id},
                {"name", l.name},
                {"lobbyCode", l.code},
                {"hostId", l.hostId},
                {"maxPlayers", l.maxPlayers},
                {"availableSlots", l.maxPlayers - static_cast<int>(l.players.size())},
                {"isPrivate", l.isPrivate},
                {"players", players},
                {"data", data}};
}

// Everything is checked on a local Lobby before the map is touched, so a refused request leaves no
// trace and uses up no order number.
Response LobbyModule::Create(Request& r) {
    Response refusal;
    auto body = JsonBody(r, &refusal);
    if (!body) return refusal;
    if (!body->is_object()) return Response::Error(400, "the body must be an object");
    auto name = body->find("name");
    if (name == body->end() || !name->is_string() || name->get_ref<const std::string&>().empty() ||
        name->get_ref<const std::string&>().size() > kMaxName)
        return Response::Error(400, fmt::format("name must be a text of 1 to {} bytes", kMaxName));
    auto max = body->find("maxPlayers");
    if (max == body->end() || !max->is_number_integer() || max->get<int64_t>() < 2 ||
        max->get<int64_t>() > kMaxPlayers)
        return Response::Error(400, fmt::format("maxPlayers must be an integer from 2 to {}", kMaxPlayers));
    bool isPrivate = false;
    if (auto p = body->find("isPrivate"); p != body->end()) {
        if (!p->is_boolean()) return Response::Error(400, "isPrivate must be true or false");
        isPrivate = p->get<bool>();
    }
    Lobby l;
    if (auto d = body->find("data"); d != body->end()) {
        if (!d->is_object() || d->size() > kMaxDataEntries)
            return Response::Error(
                400, fmt::format("data must be an object of at most {} entries", kMaxDataEntries));
        for (auto& [k, v] : d->items()) {
            if (k.empty() || k.size() > kMaxKey)
                return Response::Error(400, fmt::format("a data key must be 1 to {} bytes", kMaxKey));
            if (!v.is_object()) return Response::Error(400, fmt::format("data {} must be an object", k));
            auto value = v.find("value");
            if (value == v.end() || !value->is_string() ||
                value->get_ref<const std::string&>().size() > kMaxValue)
                return Response::Error(
                    400, fmt::format("data {} needs a text value of at most {} bytes", k, kMaxValue));
            // An entry without a visibility is public.
            Entry e{value->get<std::string>(), false};
            if (auto vis = v.find("visibility"); vis != v.end()) {
                if (!vis->is_string() || (*vis != "public" && *vis != "member"))
                    return Response::Error(
                        400, fmt::format("data {}: visibility must be \"public\" or \"member\"", k));
                e.membersOnly = *vis == "member";
            }
            l.data.emplace(k, std::move(e));
        }
    }
    if (lobbies_.size() >= kMaxLobbies) return Response::Error(503, "too many lobbies");
    // Only lobbies the player hosts count towards the limit, not those joined. The count is a scan
    // over the map, so there is no separate counter to keep in step when a lobby closes.
    size_t hosted = std::count_if(lobbies_.begin(), lobbies_.end(),
                                  [&](auto& kv) { return kv.second.hostId == r.playerId; });
    if (hosted >= kMaxHostedPerPlayer)
        return Response::Error(429, fmt::format("a player hosts at most {} lobbies", kMaxHostedPerPlayer));

    l.id = RandomHex(16);
    l.name = name->get<std::string>();
    l.hostId = r.playerId;
    l.maxPlayers = static_cast<int>(max->get<int64_t>());
    l.isPrivate = isPrivate;
    l.players.push_back(r.playerId);
    // The map does not keep lobbies by age, so this rising number does; QuickJoin and Query use it
    // to put the oldest first.
    l.order = nextOrder_++;
    // Creation counts as the first ping, which gives the host a full timeout before Sweep may
    // close the lobby.
    l.lastPing = std::chrono::steady_clock::now();
    // Draws again while an open lobby has the same code. The new lobby is not in the map yet, so
    // it cannot clash with itself.
    do l.code = NewShortCode();
    while (std::any_of(lobbies_.begin(), lobbies_.end(), [&](auto& kv) { return kv.second.code == l.code; }));
    // The key is copied from l.id before the lobby is moved into the entry, as a pair builds its
    // first member first. After this l is emptied, so the answer is made from the stored lobby.
    auto& stored = lobbies_.emplace(l.id, std::move(l)).first->second;
    return Response::MakeJson(200, View(stored, r.playerId));
}

// Puts the player into the oldest public lobby that has room and does not already hold them. If
// lobbies 2, 5 and 9 are open and 2 is full, 5 is chosen. Joining does not count as a ping. The
// body must be an object, though no field of it is read.
Response LobbyModule::QuickJoin(Request& r) {
    Response refusal;
    auto body = JsonBody(r, &refusal);
    if (!body) return refusal;
    if (!body->is_object()) return Response::Error(400, "the body must be an object");
    Lobby* best = nullptr;
    for (auto& [id, l] : lobbies_) {
        if (l.isPrivate || static_cast<int>(l.players.size()) >= l.maxPlayers) continue;
        if (std::find(l.players.begin(), l.players.end(), r.playerId) != l.players.end()) continue;
        if (!best || l.order < best->order) best = &l;
    }
    if (!best) return Response::Error(404, "no open lobby to join");
    best->players.push_back(r.playerId);
    return Response::MakeJson(200, View(*best, r.playerId));
}

Response LobbyModule::Query(Request& r) {
    Response refusal;
    auto body = JsonBody(r, &refusal);
    if (!body) return refusal;
    if (!body->is_object()) return Response::Error(400, "the body must be an object");
    struct Filter {
        std::string op;
        int64_t value;
    };
    std::vector<Filter> filters;
    if (auto f = body->find("filters"); f != body->end()) {
        if (!f->is_array() || f->size() > 8)
            return Response::Error(400, "filters must be an array of at most 8 filters");
        for (auto& one : *f) {
            static const std::vector<std::string> ops{"GT", "GE", "LT", "LE", "EQ", "NE"};
            // The object test has to come first, since value() throws on any other JSON type. A
            // missing field reads as null and is refused like a wrong one.
            if (!one.is_object() || one.value("field", Json()) != "AvailableSlots")
                return Response::Error(400, "a filter's field must be \"AvailableSlots\"");
            auto op = one.find("op");
            if (op == one.end() || !op->is_string() ||
                std::find(ops.begin(), ops.end(), op->get<std::string>()) == ops.end())
                return Response::Error(400, "a filter's op must be GT, GE, LT, LE, EQ or NE");
            auto v = one.find("value");
            int64_t n = 0;
            if (v == one.end() || !v->is_string())
                return Response::Error(400, "a filter's value must be a number as text");
            auto& text = v->get_ref<const std::string&>();
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            // The whole text must be the number: "-1" passes, while "12x", " 5" and "+5" are
            // refused.
            if (ec != std::errc() || end != text.data() + text.size() || text.empty())
                return Response::Error(400, "a filter's value must be a number as text");
            filters.push_back({op->get<std::string>(), n});
        }
    }
    std::vector<const Lobby*> found;
    for (auto& [id, l] : lobbies_) {
        if (l.isPrivate) continue;
        // A lobby must pass every filter. With 8 places and 5 players the slots are 3, so GT 0
        // keeps it, while a full lobby has 0 and drops out. Without filters, full public lobbies
        // are listed too.
        int64_t slots = l.maxPlayers - static_cast<int64_t>(l.players.size());
        if (std::all_of(filters.begin(), filters.end(),
                        [&](const Filter& f) { return Compare(slots, f.op, f.value); }))
            found.push_back(&l);
    }
    std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->order < b->order; });
    Json results = Json::array();
    // The limit is applied after sorting, so the 100 oldest matches are the ones returned.
    for (size_t i = 0; i < found.size() && i < 100; ++i) results.push_back(View(*found[i], r.playerId));
    return Response::MakeJson(200, Json{{"results", results}});
}

Response LobbyModule::Heartbeat(Request& r) {
    std::string_view id = r.Param("id");
    Lobby* l = IsId(id) ? Find(id) : nullptr;
    if (!l) return Response::Error(404, "no such lobby");
    if (l->hostId != r.playerId) return Response::Error(403, "only the host pings a lobby");
    // Sweep measures the timeout from this moment; pings are the only thing that moves it after
    // creation.
    l->lastPing = std::chrono::steady_clock::now();
    return Response::MakeJson(200, Json{{"ok", true}});
}

Response LobbyModule::RemovePlayer(Request& r) {
    std::string_view id = r.Param("id");
    Lobby* l = IsId(id) ? Find(id) : nullptr;
    if (!l) return Response::Error(404, "no such lobby");
    std::string player(r.Param("player"));
    // Players may take themselves out and the host may take out anyone. This is checked before the
    // search, so an outsider gets 403 whether or not the named player is there.
    if (player != r.playerId && l->hostId != r.playerId)
        return Response::Error(403, "only the player itself or the host removes a player");
    auto it = std::find(l->players.begin(), l->players.end(), player);
    if (it == l->players.end()) return Response::Error(404, "that player is not in the lobby");
    l->players.erase(it);
    // A lobby does not pass to another host: when the host goes it closes for all who remain. From
    // here l may point at an erased lobby, so the answer uses nothing from it.
    if (player == l->hostId) Close(l->id, "the host left");
    return Response::MakeJson(200, Json{{"ok", true}});
}

Response LobbyModule::Delete(Request& r) {
    std::string_view id = r.Param("id");
    Lobby* l = IsId(id) ? Find(id) : nullptr;
    if (!l) return Response::Error(404, "no such lobby");
    if (l->hostId != r.playerId) return Response::Error(403, "only the host deletes a lobby");
    // Close destroys the lobby l points at, so l must not be used after this line.
    Close(l->id, "deleted by its host");
    return Response::MakeJson(200, Json{{"ok", true}});
}

}  // namespace services
