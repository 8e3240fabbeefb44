#pragma once
// Lobbies: how two games find each other. A signed-in player creates a lobby (name, maximum players,
// public by default, data entries each visible to everyone or to members only); others quick-join the
// oldest open public lobby with a free slot, or query public lobbies. The host keeps the lobby alive
// with heartbeat pings; a lobby not pinged for `lobbyHeartbeatTimeout` (30 s) is closed. Lobbies
// live in memory: they matter only while their players are online, and a restart ends every match.
//
//   POST   /lobby/v1/lobbies                      {"name", "maxPlayers", "isPrivate"?, "data"?:
//                                                   {key: {"value", "visibility": "public"|"member"}}}
//                                                   -> 200 the lobby
//   POST   /lobby/v1/quickjoin                    {} -> 200 the lobby, 404 when none can be joined
//   POST   /lobby/v1/query                        {"filters"?: [{"field": "AvailableSlots",
//                                                   "op": "GT"|"GE"|"LT"|"LE"|"EQ"|"NE", "value": "0"}]}
//                                                   -> 200 {"results": [lobby...]}
//   POST   /lobby/v1/lobbies/{id}/heartbeat       host only -> 200 {"ok": true}
//   DELETE /lobby/v1/lobbies/{id}/players/{player} the player itself or the host -> 200 {"ok": true}
//   DELETE /lobby/v1/lobbies/{id}                 host only -> 200 {"ok": true}
//
// A lobby answers as {"id", "name", "lobbyCode", "hostId", "maxPlayers", "availableSlots",
// "isPrivate", "players": [{"id"}], "data": {key: {"value", "visibility"}}}; member-only entries
// appear only to members. Every route needs a session. A lobby whose last player leaves is closed;
// when the host leaves, the lobby is closed too (nobody else can keep it alive).
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/Module.h"

namespace services {

// Six characters from an alphabet without look-alikes (no I, L, O, 0 or 1); lobby and relay codes.
constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
std::string NewShortCode();
bool LooksLikeShortCode(std::string_view code);

class LobbyModule : public Module {
public:
    static constexpr size_t kMaxLobbies = 10000, kMaxHostedPerPlayer = 8, kMaxDataEntries = 16;
    static constexpr size_t kMaxName = 64, kMaxKey = 64, kMaxValue = 1024;
    static constexpr int kMaxPlayers = 100;

    std::string_view Name() const override { return "lobby"; }
    void Open(ServiceContext& context) override;
    void Stop() override;

private:
    struct Entry {
        std::string value;
        bool membersOnly = false;
    };
    struct Lobby {
        std::string id, name, code, hostId;
        int maxPlayers = 2;
        bool isPrivate = false;
        std::vector<std::string> players;
        std::map<std::string, Entry> data;
        uint64_t order = 0;
        std::chrono::steady_clock::time_point lastPing;
    };
    Json View(const Lobby& lobby, const std::string& viewer) const;
    Lobby* Find(std::string_view id);
    void Close(const std::string& id, std::string_view why);
    void Sweep();
    void Arm();

    Response Create(Request& r);
    Response QuickJoin(Request& r);
    Response Query(Request& r);
    Response Heartbeat(Request& r);
    Response RemovePlayer(Request& r);
    Response Delete(Request& r);

    std::map<std::string, Lobby, std::less<>> lobbies_;
    uint64_t nextOrder_ = 0;
    std::chrono::milliseconds timeout_{30000};
    const Logger* log_ = nullptr;
    std::unique_ptr<boost::asio::steady_timer> timer_;
};

}  // namespace services
