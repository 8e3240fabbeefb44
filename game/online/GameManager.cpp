/*
 * Runs an online match between a host (client 0) and a joining phone (client 1). On connection the
 * host adds a record for each phone and makes the two halves, and each phone sends its colour,
 * name and id, which the server stores in playerDataNetworkList. Once every connected phone is
 * ready, the server tells all clients to start. While GameIsRunning is set, Update tests whether
 * the Divider has reached a border and reports the winner to the server, which passes the result
 * on to the clients. ForgetMatch clears all of this when the network client stops.
 */
#include "game/online/GameManager.h"

#include <cmath>
#include <random>
#include <stdexcept>

#include "game/duel/Game.h"
#include "game/framework/Utils.h"
#include "game/online/NuvelNetworkManager.h"
#include "game/services/NotificationManager.h"
#include "platform/net/NetworkManager.h"

namespace tallowen {

using platform::net::NetworkObject;
using platform::net::Reader;
using platform::net::Writer;
using RpcKind = platform::net::NetworkBehaviour::RpcKind;

namespace {
// A text of blanks only gives an empty string.
std::string Trim(const std::string& s) {
    const char* ws = " \t\n\r\f\v";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Keeps an absent text absent instead of making it empty: StoreField ignores the first but would
// store the second.
std::optional<std::u16string> Units(const std::optional<std::string>& utf8) {
    if (!utf8) return std::nullopt;
    return platform::net::Utf16FromUtf8(*utf8);
}
}  // namespace

std::optional<std::string> GameManager::CloudPlayerId() {
    // Sign-in is not in the game yet: the phone is never signed in, so the id is absent.
    return std::nullopt;
}

void GameManager::Awake() {
    BecomeInstance();
    playerReadyDictionary.clear();
    std::mt19937 rng{std::random_device{}()};
    // Both ends are included, so the name always ends in three digits.
    playerName = "PlayerName" + std::to_string(std::uniform_int_distribution<int>(100, 999)(rng));
    // The callback can outlive this component, so it holds a Ref and tests it before use. The
    // handlers made in Start and InitializeRpcs do the same.
    Ref<GameManager> self(this);
    playerDataNetworkList.OnListChanged = [self](const auto&) {
        if (self) self->OnPlayerDataNetworkListChanged.Raise(self.get(), EventArgs{});
    };
    // MakeHalf later asks for these templates by name, so they have to be registered before the
    // first connection.
    if (auto* nm = platform::net::NetworkManager::Singleton()) {
        if (PlayerTemplate_You) nm->RegisterTemplate(PlayerTemplate_You);
        if (PlayerTemplate_Opponent) nm->RegisterTemplate(PlayerTemplate_Opponent);
    }
}

void GameManager::OnDestroy() {
    // The slot is emptied, not erased: erasing would shift the handlers behind it and make indexes
    // kept for them wrong. A negative index means there is no slot to empty.
    if (auto* nm = platform::net::NetworkManager::Singleton(); nm && stoppedHandler_ >= 0)
        nm->OnClientStopped[static_cast<size_t>(stoppedHandler_)] = nullptr;
    // A destroyed scene must not leave callers a dangling manager.
    LeaveInstance();
}

void GameManager::Start() {
    Ref<GameManager> self(this);
    if (NuvelNetworkManager* nnm = NuvelNetworkManager::Instance()) {
        nnm->OnClientConnected.Add([self](Object* sender, const uint64_t& id) {
            if (self) self->Network_OnClientConnected(sender, id);
        });
        nnm->OnClientDisconnected.Add([self](Object* sender, const uint64_t& id) {
            if (self) self->Network_OnClientDisconnected(sender, id);
        });
    }
    if (auto* nm = platform::net::NetworkManager::Singleton()) {
        // A finished networked game leaves nothing behind for the next one.
        stoppedHandler_ = static_cast<int>(nm->OnClientStopped.size());
        nm->OnClientStopped.push_back([self](bool) {
            if (self) self->ForgetMatch();
        });
    }
    if (readyButton) {
        // Hidden until SetupLocalClientRpc arrives, which the host sends once both halves exist.
        readyButton->gameObject()->SetActive(false);
        readyButton->onClick.AddListener([self] {
            if (self) self->ReadyButton_OnClick();
        });
    }
}

void GameManager::Update() {
    if (GameIsRunning) CheckWinner();
}

void GameManager::InitializeVariables() {
    RegisterVariable("playerDataNetworkList", playerDataNetworkList);
}

void GameManager::InitializeRpcs() {
    Ref<GameManager> self(this);
    // Every receiver reads all of its fields and the end before the body runs.
    auto none = [](auto body) {
        return [body](Reader& r, uint64_t sender) {
            if (!r.End()) return false;
            body(sender);
            return true;
        };
    };
    // An absent text is still a valid message and reaches the body as nullopt.
    auto text = [](auto body) {
        return [body](Reader& r, uint64_t sender) {
            std::optional<std::u16string> t;
            if (!r.Text(t) || !r.End()) return false;
            body(sender, t);
            return true;
        };
    };
    // For calls that carry one client id; the body gets that id and not the sender's.
    auto id = [](auto body) {
        return [body](Reader& r, uint64_t) {
            uint64_t v = 0;
            if (!r.Packed(v) || !r.End()) return false;
            body(v);
            return true;
        };
    };
    // The server answers by sending the caller's id to all clients through
    // SpawnPlayersOnClientRPC.
    RegisterRpc(kSpawnPlayersOnServerRpc, "SpawnPlayersOnServerRpc", RpcKind::Server,
                none([self](uint64_t sender) {
                    if (self) self->SpawnPlayersOnClientRPC(sender);
                }));
    // The id is read and checked, but nothing is done with it.
    RegisterRpc(kSpawnPlayersOnClientRPC, "SpawnPlayersOnClientRPC", RpcKind::Client, id([](uint64_t) {}));
    RegisterRpc(kSetupLocalClientRpc, "SetupLocalClientRpc", RpcKind::Client, none([self](uint64_t) {
                    if (!self) return;
                    Debug::Log("GameManager: SetupLocalClientRpc");
                    if (self->readyButton) self->readyButton->gameObject()->SetActive(true);
                }));
    // The three setters differ only in the field they name; StoreField finds the record by sender,
    // so a phone writes to its own record.
    RegisterRpc(kSetPlayerColorServerRpc, "SetPlayerColorServerRpc", RpcKind::Server,
                text([self](uint64_t sender, const std::optional<std::u16string>& t) {
                    if (self) self->StoreField(sender, t, &NetworkPlayerData::colorId);
                }));
    RegisterRpc(kSetPlayerNameServerRpc, "SetPlayerNameServerRpc", RpcKind::Server,
                text([self](uint64_t sender, const std::optional<std::u16string>& t) {
                    if (self) self->StoreField(sender, t, &NetworkPlayerData::playerName);
                }));
    RegisterRpc(kSetPlayerIdServerRpc, "SetPlayerIdServerRpc", RpcKind::Server,
                text([self](uint64_t sender, const std::optional<std::u16string>& t) {
                    if (self) self->StoreField(sender, t, &NetworkPlayerData::playerId);
                }));
    RegisterRpc(kSetPlayerReadyServerRPC, "SetPlayerReadyServerRPC", RpcKind::Server,
                none([self](uint64_t sender) {
                    if (!self) return;
                    Debug::Log(Format("GameManager: client {0} is ready", sender));
                    // Marked before the check below, so the last phone to get ready completes the
                    // set itself.
                    self->playerReadyDictionary[sender] = true;
                    auto* nm = self->networkManager();
                    bool allReady = true;
                    // A connected phone with no entry counts as not ready. With clients 0 and 1,
                    // the first call from 0 finds no entry for 1 and starts nothing; the call from
                    // 1 then finds both and starts the match.
                    for (uint64_t c : nm->ConnectedClientsIds()) {
                        auto it = self->playerReadyDictionary.find(c);
                        if (it == self->playerReadyDictionary.end() || !it->second) allReady = false;
                    }
                    if (allReady) self->StartCountDownForAllClientsClientRPC();
                }));
    RegisterRpc(kStartCountDownForAllClientsClientRPC, "StartCountDownForAllClientsClientRPC",
                RpcKind::Client, none([self](uint64_t) {
                    if (!self) return;
                    Debug::Log("GameManager: Start Game For All");
                    self->OnAllPlayerReadyToPlay.Raise(self.get(), EventArgs{});
                }));
    // The server doesn't work out the winner itself; it passes the reported id on to every client.
    RegisterRpc(kEndGameServerRPC, "EndGameServerRPC", RpcKind::Server, id([self](uint64_t winner) {
                    if (self) self->EndGameClientRPC(winner);
                }));
    RegisterRpc(kEndGameClientRPC, "EndGameClientRPC", RpcKind::Client, id([self](uint64_t winner) {
                    if (!self) return;
                    Debug::Log(Format("GameManager: EndGameClientRPC winner {0}", winner));
                    NetworkPlayerData data = self->GetPlayerDataFromClientId(winner);
                    Color color = Color::White();
                    try {
                        color = Utils::GetColorFromHex(data.colorId.str());
                    } catch (const std::exception& e) {
                        // The winner's record has no colour yet (or a damaged one): the match still
                        // ends on this phone, in white, rather than play on with nobody winning.
                        Debug::LogWarning(Format("GameManager: winner {0} has no usable colour: {1}", winner,
                                                 std::string(e.what())));
                    }
                    if (Game* game = Game::Instance()) game->EndGame(color);
                }));
    RegisterRpc(kSetPlayerCanPlayStatusClientRPC, "SetPlayerCanPlayStatusClientRPC", RpcKind::Client,
                [self](Reader& r, uint64_t) {
                    bool canPlay = false;
                    if (!r.Bool(canPlay) || !r.End()) return false;
                    // Tested only after the message was read: false means a malformed message, and
                    // a manager that is gone doesn't make it one.
                    if (!self) return true;
                    Debug::Log("GameManager: SetPlayerCanPlayStatusClientRPC " + TextOf(canPlay));
                    // Set before the event, so listeners that look at GameIsRunning see the new
                    // state. This is also what switches on the winner check in Update.
                    self->GameIsRunning = canPlay;
                    OnPlayerCanPlayChangedEventArgs args;
                    args.canPlay = canPlay;
                    self->OnPlayerCanPlayGame.Raise(self.get(), args);
                    return true;
                });
}

// ---- Sending

void GameManager::SpawnPlayersOnServerRpc() {
    SendServerRpc(kSpawnPlayersOnServerRpc, Writer{});
}

void GameManager::SpawnPlayersOnClientRPC(uint64_t playerId) {
    // What is written here must match, in type and order, what the receiver registered under the
    // same id in InitializeRpcs reads; one field too many or too few and the receiver rejects the
    // message.
    Writer w;
    w.Packed(playerId);
    SendClientRpc(kSpawnPlayersOnClientRPC, w);
}

void GameManager::SetupLocalClientRpc() {
    SendClientRpc(kSetupLocalClientRpc, Writer{});
}

void GameManager::SetPlayerColorServerRpc(const std::optional<std::u16string>& colorId) {
    Writer w;
    w.Text(colorId);
    SendServerRpc(kSetPlayerColorServerRpc, w);
}

void GameManager::SetPlayerNameServerRpc(const std::optional<std::u16string>& name) {
    Writer w;
    w.Text(name);
    SendServerRpc(kSetPlayerNameServerRpc, w);
}

void GameManager::SetPlayerIdServerRpc(const std::optional<std::u16string>& playerId) {
    Writer w;
    w.Text(playerId);
    SendServerRpc(kSetPlayerIdServerRpc, w);
}

void GameManager::SetPlayerReadyServerRPC() {
    SendServerRpc(kSetPlayerReadyServerRPC, Writer{});
}

void GameManager::StartCountDownForAllClientsClientRPC() {
    SendClientRpc(kStartCountDownForAllClientsClientRPC, Writer{});
}

void GameManager::EndGameServerRPC(uint64_t clientId) {
    Writer w;
    w.Packed(clientId);
    SendServerRpc(kEndGameServerRPC, w);
}

void GameManager::EndGameClientRPC(uint64_t clientId) {
    Writer w;
    w.Packed(clientId);
    SendClientRpc(kEndGameClientRPC, w);
}

void GameManager::SetPlayerCanPlayStatusClientRPC(bool canPlay) {
    Writer w;
    w.Bool(canPlay);
    SendClientRpc(kSetPlayerCanPlayStatusClientRPC, w);
}

// ---- Records

void GameManager::StoreField(uint64_t sender, const std::optional<std::u16string>& text,
                             FixedText61 NetworkPlayerData::*field) {
    if (!text) return;  // an absent text leaves the field as it was
    // Only a connected phone has a record. A field that arrives before the record was added is
    // dropped, not kept for later.
    int index = GetPlayerDataIndexFromClientId(sender);
    if (index < 0) return;
    // The record is changed as a copy and put back whole, so the other fields keep their values.
    NetworkPlayerData data = playerDataNetworkList[index];
    (data.*field).AssignUtf16(*text);
    playerDataNetworkList.Set(index, data);
}

// Gives the position in the list, or -1 when the client has no record. List positions and client
// ids are separate numbers.
int GameManager::GetPlayerDataIndexFromClientId(uint64_t clientId) const {
    for (int i = 0; i < playerDataNetworkList.Count(); ++i)
        if (playerDataNetworkList[i].clientId == clientId) return i;
    return -1;
}

NetworkPlayerData GameManager::GetPlayerDataFromClientId(uint64_t clientId) const {
    int i = GetPlayerDataIndexFromClientId(clientId);
    // An unknown client gives a default record and no error; use the index where the difference
    // matters.
    return i < 0 ? NetworkPlayerData{} : playerDataNetworkList[i];
}

NetworkPlayerData GameManager::GetPlayerData() const {
    return GetPlayerDataFromClientId(LocalClientId());
}

NetworkPlayerData GameManager::GetPlayerDataFromPlayerIndex(int index) const {
    // An index out of range also gives a default record, so callers may ask before the second
    // phone has joined.
    if (index < 0 || index >= playerDataNetworkList.Count()) return {};
    return playerDataNetworkList[index];
}

bool GameManager::IsPlayerIndexConnected(int index) const {
    return index < playerDataNetworkList.Count();
}

void GameManager::SetPlayerName(const std::string& name) {
    playerName = Trim(name);
}

void GameManager::InitPlayer(uint64_t clientId) {
    Debug::Log(Format("GameManager: Init Player {0} {1}", clientId, TextOf(IsOwner())));
}

// ---- Connection

void GameManager::MakeHalf(const engine::Prefab& prefab, const char* label, uint64_t clientId) {
    auto* nm = networkManager();
    // A missing network manager and an unknown template end the same way, with the error below and
    // nothing added to `players`.
    NetworkObject* half = nm ? nm->InstantiateTemplate(prefab.name()) : nullptr;
    if (!half) {
        Debug::LogError(std::string("GameManager: no networked template for ") + label);
        return;
    }
    half->transform()->SetPosition({0, 0, 0});
    half->transform()->SetRotation(Quaternion::Identity());
    // The player id is absent, so the names end in an underscore: "You_0_" and "Opponent_1_".
    half->gameObject()->SetName(
        Format("{0}_{1}_{2}", std::string(label), clientId, CloudPlayerId().value_or("")));
    // Only made here; Network_OnClientConnected spawns it once both halves exist.
    players.push_back(half);
}

// On the host this runs for its own connection (0) and again for the joining phone (1). The first
// makes the host's half, the second makes the opponent's and spawns both. The joining phone only
// turns its view, and both then send their player data.
void GameManager::Network_OnClientConnected(Object*, uint64_t clientId) {
    if (IsHost()) {
        // The record has to be in the list before the setters at the end of this method are
        // handled, since StoreField ignores senders without one.
        NetworkPlayerData record;
        record.clientId = clientId;
        playerDataNetworkList.Add(record);
        if (clientId == 1) {
            MakeHalf(PlayerTemplate_Opponent, "Opponent", 1);
            // Halves that are already spawned are skipped, so none is spawned twice.
            for (auto& p : players)
                if (p && !p->IsSpawnedObject()) p->Spawn(false);
            SetupLocalClientRpc();
        } else if (clientId == 0) {
            MakeHalf(PlayerTemplate_You, "You", 0);
        }
    } else {
        // The Canvas is found first and the rest of the path is looked up below it: substr(7)
        // drops "Canvas/", leaving "OnlineVs/Players" and "Game/Divider". A missing object is
        // passed over.
        for (const char* path : {"Canvas/OnlineVs/Players", "Canvas/Game/Divider"}) {
            GameObject* canvas = GameObject::Find("Canvas");
            Transform* t = canvas ? canvas->transform()->Find(std::string_view(path).substr(7)) : nullptr;
            if (t) t->SetEulerAngles({0, 0, 180});
        }
        // This phone sees the board turned: the host's line is now the top one.
        std::swap(PlayerABorder, PlayerBBorder);
    }
    // Runs on every phone for each connection it hears of, so the host sends its data a second
    // time when client 1 joins; that rewrites the host's own record and adds none.
    SpawnPlayersOnServerRpc();
    SetPlayerColorServerRpc(
        platform::net::Utf16FromUtf8(Game::Instance() ? Game::Instance()->GetPlayerColor() : ""));
    SetPlayerNameServerRpc(platform::net::Utf16FromUtf8(playerName));
    SetPlayerIdServerRpc(Units(CloudPlayerId()));
}

void GameManager::Network_OnClientDisconnected(Object*, uint64_t clientId) {
    // The other phone left (or this one lost the host) while a networked game ran: nobody can win
    // it any more, so this phone leaves it too and goes back to the menu. Records of a departed
    // phone stay while the game runs; the shutdown clears them.
    auto* nm = networkManager();
    // The one case ignored is the server hearing of its own id 0. On the server any other id is a
    // departed opponent, and on a phone that is not the server any id means the match is lost.
    bool lost = !nm || !nm->IsServer() || clientId != 0;
    if (!lost) return;
    // On the joining phone the layer names this phone's own id: what went is the host.
    if (nm && nm->IsServer())
        Debug::Log(Format("GameManager: client {0} left the online match", clientId));
    else
        Debug::Log("GameManager: the host left the online match");
    // Stopped first, so that no later Update reports a winner for a match that is being left.
    GameIsRunning = false;
    if (NotificationManager* n = NotificationManager::Instance()) n->NotifyInfo_OpponentLeft();
    if (Game* game = Game::Instance()) game->LeaveOnlineMatch();
}

// Called through OnClientStopped. The ready marks must go, or a phone with the same id would count
// as ready at once in the next match.
void GameManager::ForgetMatch() {
    GameIsRunning = false;
    playerReadyDictionary.clear();
    players.clear();
    // Written while nothing listens any more, so only this phone's copy changes.
    playerDataNetworkList.Clear();
    if (readyButton) readyButton->gameObject()->SetActive(false);
}

void GameManager::ReadyButton_OnClick() {
    // Hidden before sending, so a second press can't send the call again.
    if (readyButton) readyButton->gameObject()->SetActive(false);
    MakePlayerReady();
}

void GameManager::MakePlayerReady() {
    SetPlayerReadyServerRPC();
    // Raised at once on this phone, without waiting for the server or for the other player.
    OnLocalPlayerReadyChanged.Raise(this, EventArgs{});
}

bool GameManager::Reached(Transform* line) const {
    // A line above the Divider's rest is reached at or above it, one below at or under it. A
    // position that is not a number reaches nothing.
    float y = Divider->position().y;
    float ly = line->position().y;
    if (std::isnan(y) || std::isnan(ly)) return false;
    // The parent's height serves as the Divider's rest position; without a parent it is 0.
    Transform* parent = Divider->parent();
    float rest = parent ? parent->position().y : 0;
    // With the rest at 0, a line at 3 is reached when y = 3.2, since 3.2 - 3 >= 0. A line at -3 is
    // not reached at y = -2.9, where the difference is 0.1, but it is at y = -3.1.
    return ly >= rest ? y - ly >= 0 : y - ly <= 0;
}

// Reached reads the Divider without testing it, so the test belongs here.
void GameManager::CheckWinner() {
    if (!Divider) return;
    if (PlayerABorder && Reached(PlayerABorder.get())) {
        // Cleared at once on this phone: the result still has to travel through the server, and
        // until it returns each frame would send it again.
        GameIsRunning = false;
        // Border A stands for client 0 and border B for client 1. The joining phone swapped its
        // two borders when it connected, so both phones name the same winner for the same line.
        EndGameServerRPC(0);
    }
    if (PlayerBBorder && Reached(PlayerBBorder.get())) {
        GameIsRunning = false;
        EndGameServerRPC(1);
    }
}

}  // namespace tallowen
