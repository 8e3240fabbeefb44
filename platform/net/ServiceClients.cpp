// The HTTP clients of the lobby and relay services: each call is one request on the cloud clients'
// worker, answered on the main thread.
#include <fmt/format.h>
#include <sodium.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/cloud/Authentication.h"
#include "platform/cloud/CloudServices.h"
#include "platform/cloud/HttpWorker.h"
#include "platform/net/LobbyService.h"
#include "platform/net/RelayService.h"

namespace platform::net {

namespace {
using json = nlohmann::json;
using cloud::HttpRequest;
using cloud::HttpResult;

// Picks the most telling text there is: the transport's error when no answer came, then the
// answer's own "error" string, then the bare status. Parsing does not throw here, so a 502 with an
// HTML body still ends as "the services answered 502".
std::string Reason(const HttpResult& r) {
    if (!r.reached()) return r.error.empty() ? std::string("the services could not be reached") : r.error;
    json e = json::parse(r.body, nullptr, false);
    if (e.is_object() && e.contains("error") && e["error"].is_string()) return e["error"].get<std::string>();
    return fmt::format("the services answered {}", r.status);
}

// One request; `read` turns a 200 answer into the result (or throws the service's exception).
template <class T, class E, class Read>
engine::Task<T> Call(std::string what, HttpRequest request, Read read) {
    // The source is shared with the callback, which may run after Call has returned; the awaiter
    // gets only the task.
    auto source = std::make_shared<engine::TaskSource<T>>();
    auto task = source->task();
    if (!cloud::CloudServices::IsConfigured()) {
        // Even this failure arrives through the task rather than as a throw, so callers handle
        // errors in one place. Status 0 here means that no HTTP status is behind the failure.
        source->SetException(std::make_exception_ptr(E(0, what + ": the services are not configured")));
        return task;
    }
    request.url = cloud::CloudServices::Address() + request.url;
    request.bearerToken = cloud::Authentication::Instance().SessionToken();
    cloud::RequestOnMainThread(std::move(request), [source, what, read](HttpResult r) {
        try {
            // Only 200 is success; 204 fails too. Calls without a result also need a JSON body,
            // since an empty one does not parse and ends as malformed.
            if (r.status != 200) throw E(r.status, fmt::format("{}: {}", what, Reason(r)));
            json j = json::parse(r.body, nullptr, false);
            if (j.is_discarded()) throw E(0, what + ": the answer is malformed");
            if constexpr (std::is_void_v<T>) {
                read(j);
                source->SetResult();
            } else {
                source->SetResult(read(j));
            }
        } catch (...) {
            // Catches the throws above and whatever read throws, the JSON library's type errors
            // included, and hands them to the awaiter with their type unchanged.
            source->SetException(std::current_exception());
        }
    });
    return task;
}

HttpRequest Delete(std::string path) {
    HttpRequest r;
    r.method = "DELETE";
    r.url = std::move(path);
    return r;
}

// Lobby ids and player ids go into paths: only their own alphabet passes.
bool PathSafe(const std::string& s) {
    // An empty id would leave a gap in the path, and characters such as '/', '.', '?' or '%' could
    // make it name another route: "../x" is refused, "ab-12_c" passes.
    if (s.empty() || s.size() > 128) return false;
    // The cast matters: isalnum is undefined for a negative char, which a non-ASCII byte can be.
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

// Only id is required. Missing fields take the defaults below, but a plain field that is present
// with the wrong type makes value() throw, which Call passes to the awaiter and ParseLobby turns
// into nothing. Entries in players without a string id, or in data without a string value, are
// skipped instead and do not cost the whole lobby.
LobbyRecord ReadLobby(const json& j) {
    if (!j.is_object() || !j.contains("id") || !j["id"].is_string())
        throw LobbyServiceException(0, "lobby: the answer is not a lobby");
    LobbyRecord l;
    l.id = j["id"];
    l.name = j.value("name", "");
    l.lobbyCode = j.value("lobbyCode", "");
    l.hostId = j.value("hostId", "");
    l.maxPlayers = j.value("maxPlayers", 0);
    l.availableSlots = j.value("availableSlots", 0);
    l.isPrivate = j.value("isPrivate", false);
    if (j.contains("players") && j["players"].is_array())
        for (auto& p : j["players"])
            if (p.is_object() && p.contains("id") && p["id"].is_string()) l.playerIds.push_back(p["id"]);
    if (j.contains("data") && j["data"].is_object())
        for (auto& [k, v] : j["data"].items()) {
            if (!v.is_object() || !v.contains("value") || !v["value"].is_string()) continue;
            DataObject d;
            d.value = v["value"];
            // Any text other than "member" reads as public, and so does a missing visibility.
            d.visibility = v.value("visibility", "public") == "member" ? DataObject::Visibility::Member
                                                                       : DataObject::Visibility::Public;
            l.data[k] = d;
        }
    return l;
}

class HttpLobbies : public LobbyService {
public:
    engine::Task<LobbyRecord> CreateLobbyAsync(std::string name, int maxPlayers,
                                               CreateLobbyOptions options) override {
        json body{{"name", name}, {"maxPlayers", maxPlayers}};
        if (options.isPrivate) body["isPrivate"] = *options.isPrivate;
        if (!options.data.empty()) {
            json data = json::object();
            for (auto& [k, d] : options.data)
                data[k] = {
                    {"value", d.value},
                    {"visibility", d.visibility == DataObject::Visibility::Member ? "member" : "public"}};
            body["data"] = data;
        }
        // The replace handler writes U+FFFD for invalid UTF-8 in a name or value, where the
        // default handler would throw out of this method before there is a task to await.
        return Call<LobbyRecord, LobbyServiceException>(
            "lobby create",
            HttpRequest::Post("/lobby/v1/lobbies", body.dump(-1, ' ', false, json::error_handler_t::replace)),
            ReadLobby);
    }
    engine::Task<LobbyRecord> QuickJoinLobbyAsync() override {
        return Call<LobbyRecord, LobbyServiceException>(
            "lobby quick-join", HttpRequest::Post("/lobby/v1/quickjoin", "{}"), ReadLobby);
    }
    engine::Task<> RemovePlayerAsync(std::string lobbyId, std::string playerId) override {
        if (!PathSafe(lobbyId) || !PathSafe(playerId)) return Refused("lobby remove player");
        return Call<void, LobbyServiceException>(
            "lobby remove player", Delete("/lobby/v1/lobbies/" + lobbyId + "/players/" + playerId),
            [](const json&) {});
    }
    engine::Task<> DeleteLobbyAsync(std::string lobbyId) override {
        if (!PathSafe(lobbyId)) return Refused("lobby delete");
        return Call<void, LobbyServiceException>("lobby delete", Delete("/lobby/v1/lobbies/" + lobbyId),
                                                 [](const json&) {});
    }
    engine::Task<> SendHeartbeatPingAsync(std::string lobbyId) override {
        if (!PathSafe(lobbyId)) return Refused("lobby heartbeat");
        return Call<void, LobbyServiceException>(
            "lobby heartbeat", HttpRequest::Post("/lobby/v1/lobbies/" + lobbyId + "/heartbeat", "{}"),
            [](const json&) {});
    }
    engine::Task<std::vector<LobbyRecord>> QueryLobbiesAsync(std::vector<QueryFilter> filters) override {
        // Starting as an array makes an empty filter list go out as [] and not null.
        json f = json::array();
        for (auto& q : filters) f.push_back({{"field", q.field}, {"op", q.op}, {"value", q.value}});
        return Call<std::vector<LobbyRecord>, LobbyServiceException>(
            "lobby query", HttpRequest::Post("/lobby/v1/query", json{{"filters", f}}.dump()),
            [](const json& j) {
                std::vector<LobbyRecord> out;
                if (!j.contains("results") || !j["results"].is_array())
                    throw LobbyServiceException(0, "lobby query: the answer is malformed");
                // One entry that is not a lobby throws and fails the whole query; there is no
                // partial list.
                for (auto& l : j["results"]) out.push_back(ReadLobby(l));
                return out;
            });
    }

private:
    // Gives back a task that has already failed, so a bad id reaches the awaiter as a
    // LobbyServiceException with status 0 and no request is sent.
    static engine::Task<> Refused(const std::string& what) {
        engine::TaskSource<void> s;
        s.SetException(
            std::make_exception_ptr(LobbyServiceException(0, what + ": not a lobby or player id")));
        return s.task();
    }
};

// Reads exactly n bytes from 2n hex digits, so n = 16 needs 32 characters. The length is compared
// before decoding, and separators are not accepted. On failure out may already be resized and
// partly written, so use it only after true.
bool Unhex(const json& j, const char* key, size_t n, Bytes& out) {
    if (!j.contains(key) || !j[key].is_string()) return false;
    const std::string& s = j[key].get_ref<const std::string&>();
    out.assign(n, 0);
    size_t got = 0;
    return s.size() == n * 2 &&
           sodium_hex2bin(out.data(), n, s.data(), s.size(), nullptr, &got, nullptr) == 0 && got == n;
}

Allocation ReadAllocation(const json& j) {
    Allocation a;
    Bytes id;
    // id is decoded only to prove the text is 16 bytes of hex; the allocation keeps the text, and
    // MakeRelayServerData decodes it again.
    if (!j.is_object() || !Unhex(j, "allocationId", 16, id) || !Unhex(j, "bindKey", 32, a.bindKey) ||
        !Unhex(j, "key", 32, a.key) || !j.contains("endpoint") || !j["endpoint"].is_object())
        throw RelayServiceException(0, "relay: the answer is not an allocation");
    a.allocationId = j["allocationId"];
    a.region = j.value("region", "");
    a.endpointHost = j["endpoint"].value("host", "");
    // Read as int with defaults outside the valid range, so missing fields fail the check below,
    // and checked before narrowing: port 65537 would otherwise become 1. Slot 0 is valid, port 0
    // is not.
    int port = j["endpoint"].value("port", 0), slot = j.value("slot", -1);
    if (a.endpointHost.empty() || port <= 0 || port > 65535 || slot < 0 || slot > 255)
        throw RelayServiceException(0, "relay: the allocation's endpoint is malformed");
    a.endpointPort = static_cast<uint16_t>(port);
    a.slot = static_cast<uint8_t>(slot);
    a.maxConnections = j.value("maxConnections", 1);
    return a;
}

class HttpRelays : public RelayService {
public:
    engine::Task<Allocation> CreateAllocationAsync(int maxConnections,
                                                   std::optional<std::string> region) override {
        json body{{"maxConnections", maxConnections}};
        if (region) body["region"] = *region;
        return Call<Allocation, RelayServiceException>(
            "relay allocation", HttpRequest::Post("/relay/v1/allocations", body.dump()), ReadAllocation);
    }
    engine::Task<std::string> GetJoinCodeAsync(std::string allocationId) override {
        // The id becomes part of the path, so it must pass the path alphabet; 32 hex digits are
        // not demanded here.
        if (!PathSafe(allocationId)) {
            engine::TaskSource<std::string> s;
            s.SetException(
                std::make_exception_ptr(RelayServiceException(0, "relay join code: not an allocation id")));
            return s.task();
        }
        return Call<std::string, RelayServiceException>(
            "relay join code", HttpRequest::Get("/relay/v1/allocations/" + allocationId + "/joincode"),
            [](const json& j) {
                if (!j.contains("joinCode") || !j["joinCode"].is_string())
                    throw RelayServiceException(0, "relay join code: the answer is malformed");
                return j["joinCode"].get<std::string>();
            });
    }
    engine::Task<JoinAllocation> JoinAllocationAsync(std::string joinCode) override {
        return Call<JoinAllocation, RelayServiceException>(
            "relay join",
            HttpRequest::Post("/relay/v1/join", json{{"joinCode", joinCode}}.dump(
                                                    -1, ' ', false, json::error_handler_t::replace)),
            [](const json& j) {
                JoinAllocation a;
                // The cast fills only the base part, so a join answer passes the same checks as a
                // new allocation; a missing hostSlot then reads as 0.
                static_cast<Allocation&>(a) = ReadAllocation(j);
                a.hostSlot = static_cast<uint8_t>(j.value("hostSlot", 0));
                return a;
            });
    }
};

// Not owned: whoever sets an override keeps it alive until it is replaced or cleared.
LobbyService* lobbyOverride = nullptr;
RelayService* relayOverride = nullptr;
}  // namespace

LobbyService& Lobbies() {
    static HttpLobbies http;
    // Chosen on each call, so clearing the override with null brings the HTTP client back, while a
    // reference taken earlier still points at the old service.
    return lobbyOverride ? *lobbyOverride : http;
}
void SetLobbies(LobbyService* service) {
    lobbyOverride = service;
}
RelayService& Relays() {
    static HttpRelays http;
    return relayOverride ? *relayOverride : http;
}
void SetRelays(RelayService* service) {
    relayOverride = service;
}

std::optional<LobbyRecord> ParseLobby(const std::string& text) {
    try {
        // This parse throws on bad text, unlike the one in Call; syntax errors and refused content
        // both come out as nullopt.
        return ReadLobby(json::parse(text));
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<Allocation> ParseAllocation(const std::string& text) {
    try {
        return ReadAllocation(json::parse(text));
    } catch (...) {
        return std::nullopt;
    }
}

// Expects allocationId to be the 32 hex digits that ReadAllocation accepts, which decode to the
// full 16 bytes. connectionType is passed on as given and tested in RelayLink::Open.
RelayServerData MakeRelayServerData(const Allocation& a, const std::string& connectionType) {
    RelayServerData d;
    d.endpointHost = a.endpointHost;
    d.endpointPort = a.endpointPort;
    d.allocationId.resize(16);
    size_t got = 0;
    sodium_hex2bin(d.allocationId.data(), 16, a.allocationId.data(), a.allocationId.size(), nullptr, &got,
                   nullptr);
    d.connectionData = {a.slot};
    d.key = a.key;
    d.bindKey = a.bindKey;
    d.slot = a.slot;
    d.maxConnections = a.maxConnections;
    d.connectionType = connectionType;
    return d;
}

RelayServerData MakeRelayServerData(const JoinAllocation& a, const std::string& connectionType) {
    // Without the cast, overload resolution would pick this same function and recurse without end.
    RelayServerData d = MakeRelayServerData(static_cast<const Allocation&>(a), connectionType);
    d.hostConnectionData = {a.hostSlot};
    return d;
}

}  // namespace platform::net
