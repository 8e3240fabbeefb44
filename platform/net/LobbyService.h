#pragma once
// The lobby service's client: the game's calls and the records they answer with. The HTTP client
// speaks to tallowen-services' lobby routes as the signed-in player; tests put a stand-in behind
// Lobbies(). Every failure comes as LobbyServiceException to whoever awaits the call.
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Task.h"

namespace platform::net {

class LobbyServiceException : public std::runtime_error {
public:
    LobbyServiceException(long status, const std::string& what) : std::runtime_error(what), status_(status) {}
    long status() const { return status_; }  // 0: the service could not be reached or answered nonsense

private:
    long status_;
};

struct DataObject {
    enum class Visibility { Public, Member };
    Visibility visibility = Visibility::Public;
    std::string value;
};

struct LobbyRecord {
    std::string id, name, lobbyCode, hostId;
    int maxPlayers = 0, availableSlots = 0;
    bool isPrivate = false;
    std::vector<std::string> playerIds;
    std::map<std::string, DataObject> data;
};

struct CreateLobbyOptions {
    std::optional<bool> isPrivate;  // absent: the service's default, a public lobby
    std::map<std::string, DataObject> data;
};

struct QueryFilter {
    std::string field = "AvailableSlots";
    std::string op = "GT";  // GT, GE, LT, LE, EQ, NE
    std::string value = "0";
};

class LobbyService {
public:
    virtual ~LobbyService() = default;
    virtual engine::Task<LobbyRecord> CreateLobbyAsync(std::string name, int maxPlayers,
                                                       CreateLobbyOptions options) = 0;
    // The oldest open public lobby; fails (404) when none can be joined.
    virtual engine::Task<LobbyRecord> QuickJoinLobbyAsync() = 0;
    virtual engine::Task<> RemovePlayerAsync(std::string lobbyId, std::string playerId) = 0;
    virtual engine::Task<> DeleteLobbyAsync(std::string lobbyId) = 0;
    virtual engine::Task<> SendHeartbeatPingAsync(std::string lobbyId) = 0;
    virtual engine::Task<std::vector<LobbyRecord>> QueryLobbiesAsync(std::vector<QueryFilter> filters) = 0;
};

// The run's client: the HTTP one unless a test set another (nullptr restores it).
LobbyService& Lobbies();
void SetLobbies(LobbyService* service);

// Reads a lobby as the service answers it; nothing when the shape is wrong.
std::optional<LobbyRecord> ParseLobby(const std::string& json);

}  // namespace platform::net

namespace platform::net {

// Handlers for what the lobby service reports about a lobby one is subscribed to.
struct LobbyEventCallbacks {
    std::function<void()> LobbyChanged, LobbyDeleted, KickedFromLobby;
    std::function<void()> DataAdded, DataChanged, DataRemoved;
    std::function<void()> PlayerDataAdded, PlayerDataChanged, PlayerDataRemoved;
    std::function<void(const std::string& state)> LobbyEventConnectionStateChanged;
    std::function<void(const std::string&playerId)> PlayerJoined, PlayerLeft;
};

}  // namespace platform::net
