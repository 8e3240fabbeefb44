/*
 * Turns presses, bot time and relayed calls into pulls, and places, colours and shows the half
 * that makes them. A local pull goes from Update through PlayerPulled to the PlayerPulledEvent
 * handlers. An online press goes out as a server call, is checked on the host, comes back as a
 * client call and reaches the RemotePullEvent handlers instead. Both routes end in
 * PlayerMovedAfterPull, which gives the splash and sound. Nothing is pulled from Update until
 * canPlay is set, and InitializeRpcs must have registered the calls before a peer's message can be
 * handled.
 */
#include "game/duel/Player.h"

#include <stdexcept>

#include "engine/Screen.h"
#include "game/framework/AudioManager.h"
#include "game/framework/Utils.h"

namespace tallowen {

void Player::Awake() {
    rect = gameObject()->rectTransform();
}

void Player::Start() {
    HalfScreenHeight = Utils::GetHalfScreenHeight();
    lastScreenHeight_ = Screen::height();
    if (GameManager* gm = GameManager::Instance()) {
        // Every handler tests this Ref before calling through it, since the manager's events may
        // be raised after the half is gone.
        Ref<Player> self(this);
        gm->OnAllPlayerReadyToPlay.Add([self](Object* sender, const EventArgs& args) {
            if (self) self->Player_OnAllPlayerReadyToPlay(sender, args);
        });
        if (networkObject()) {
            // A networked half takes its colour from its player's record and plays on the host's
            // signals.
            gm->OnPlayerDataNetworkListChanged.Add([self](Object* sender, const EventArgs& args) {
                if (self) self->Instance_OnPlayerDataNetworkListChanged(sender, args);
            });
            gm->OnPlayerCanPlayGame.Add(
                [self](Object* sender, const GameManager::OnPlayerCanPlayChangedEventArgs& e) {
                    if (self) self->Instance_OnPlayerCanPlayGame(sender, e);
                });
            // Under the canvas from the start, but out of sight until both players are ready.
            ShowVS();
            Hide();
            // The event reports later changes, so the record that already exists is read once by
            // hand; otherwise the half would keep its default colour until the next change.
            Instance_OnPlayerDataNetworkListChanged(gm, EventArgs{});
        }
    }
}

bool Player::IsOnlineHalf() const {
    platform::net::NetworkObject* o = networkObject();
    return o && o->IsSpawned();
}

bool Player::IsThisPhonesHalf() const {
    // True when both sides of the comparison agree: You on the host, or Opponent on a phone that
    // is not the host.
    return (playerSide == PlayerSide::You) == NetworkBehaviour::IsHost();
}

void Player::Update() {
    if (!canPlay) return;
    if (isBot) {
        // The counter advances while play is allowed, and a frame gives at most one pull. The time
        // past the interval is dropped: with botFrequency 0.5 and frames of 0.2 s the counter
        // reads 0.2, 0.4, 0.6, so the pull comes at 0.6 and counting restarts from 0.
        botTimeCounter += Time::deltaTime();
        if (botTimeCounter > botFrequency) {
            botTimeCounter = 0;
            PlayerPulled();
        }
        // A bot half must not go on to read the mouse, or a press in the top half would pull for
        // it as well.
        return;
    }
    // A desktop window can be resized mid-match: keep the line between the halves where it is now.
    if (Screen::height() != lastScreenHeight_) {
        HalfScreenHeight = Utils::GetHalfScreenHeight();
        lastScreenHeight_ = Screen::height();
    }
    if (!Input::GetMouseButtonDown(0)) return;
    Debug::Log("Player: GetMouseButtonDown " + NameOf(playerSide));
    float y = Input::mousePosition().y;
    if (IsOnlineHalf()) {
        // Each phone shows its own player at the bottom; the other player's half is not ours to pull.
        if (IsThisPhonesHalf() && y < HalfScreenHeight) PlayerPulledServerRPC(playerSide);
        // Without this return a host's press in its own half would also pass the local test below
        // and pull a second time, outside the relay.
        return;
    }
    // Mouse y grows upwards. Both comparisons are strict, so a press exactly on the middle line
    // pulls for neither half: with HalfScreenHeight 960, y 961 is the Opponent's, 959 is You's and
    // 960 is nobody's.
    if (playerSide == PlayerSide::Opponent && y > HalfScreenHeight)
        PlayerPulled();
    else if (playerSide == PlayerSide::You && y < HalfScreenHeight)
        PlayerPulled();
}

void Player::PlayerPulled() {
    Debug::Log("Player: Player Pulled " + NameOf(playerSide));
    // A copy: a handler may reassign the event while it runs.
    auto handlers = PlayerPulledEvent;
    for (auto& h : handlers)
        if (h) h(this, playerSide);
    PlayerMovedAfterPull();
}

void Player::PlayerMovedAfterPull() {
    ShowSplash();
    // The splash has already been shown, so a half without sounds still gives a visible answer.
    // The test also guards the next line, where size() - 1 on an empty list would wrap to a huge
    // index.
    if (pullAudios.empty()) return;
    std::uniform_int_distribution<size_t> pick(0, pullAudios.size() - 1);
    const AudioClipPtr& clip = pullAudios[pick(rand)];
    if (AudioManager::instance) AudioManager::instance->PlaySFX(clip);
}

void Player::ShowSplash() {
    if (splashes.empty() || !isActiveAndEnabled()) return;
    std::uniform_int_distribution<size_t> pick(0, splashes.size() - 1);
    // The routine keeps this Ref and tests it again when the time is up, because the splash object
    // may have been destroyed in between.
    Ref<GameObject> splash(splashes[pick(rand)]);
    if (!splash) return;
    splash->SetActive(true);
    StartCoroutine(Utils::CallAfterSometime(
        [splash] {
            if (splash) splash->SetActive(false);
        },
        SplashVisibleTime));
}

// Without given properties the half makes its own default record. Otherwise it shares the
// caller's, so a later SetColor is visible to the caller too. The side is set before PlaceBySide
// reads it, and the record before SetColor writes to it.
void Player::Init(PlayerSide side, bool bot, PlayerDataPtr DesiredPlayerProps, bool controlling) {
    playerProps = DesiredPlayerProps ? std::move(DesiredPlayerProps) : std::make_shared<PlayerData>();
    isBot = bot;
    playerSide = side;
    PlaceBySide();
    SetColor(playerProps->BodyColor);
    canControl = controlling;
    Show();
}

void Player::SetAsBot(float frequency) {
    // A refused call is logged, not thrown, and leaves isBot and botFrequency as they were.
    if (playerSide != PlayerSide::Opponent) {
        Debug::LogException(std::logic_error("Only the Opponent / Player A can be the opponent"));
        return;
    }
    isBot = true;
    botFrequency = frequency;
}

void Player::SetColor(Color color) {
    // The record takes the colour even when there is no body image, so code that reads playerProps
    // still finds the current one.
    playerProps->BodyColor = color;
    if (body) body->color = color;
}

void Player::SetSide(PlayerSide side) {
    playerSide = side;
    PlaceBySide();
}

// The positions are local to the parent, so this has to run again after each change of parent. A
// side outside the enumeration leaves the half where it is.
void Player::PlaceBySide() {
    Transform* t = transform();
    Vector3 p = t->localPosition();
    switch (playerSide) {
        case PlayerSide::Opponent:
            p = {-23, 750, 0};
            break;
        case PlayerSide::You:
            p = {35, -750, 0};
            break;
        default:
            return;
    }
    t->SetLocalPosition(p);
}

void Player::Show() {
    gameObject()->SetActive(true);
}
void Player::Hide() {
    gameObject()->SetActive(false);
}

void Player::Instance_OnPlayerCanPlayGame(Object*, const GameManager::OnPlayerCanPlayChangedEventArgs& e) {
    canPlay = e.canPlay;
}

void Player::Player_OnAllPlayerReadyToPlay(Object*, const EventArgs&) {
    SetReadyForGame();
}

// The half is moved to the board before it is shown, so a networked one does not appear at its old
// place first. A local half is moved too, but its visibility is left alone.
void Player::SetReadyForGame() {
    Debug::Log("Player : SetReadyForGame");
    StandUnder("Canvas/Game/Divider/Players", "ride on");
    if (networkObject()) Show();
}

void Player::ShowVS() {
    StandUnder("Canvas/OnlineVs/Players", "stand in");
}

// Moves this half under the object at `path`, upright, placed for its side.
void Player::StandUnder(const char* path, const char* what) {
    GameObject* players = GameObject::Find(path);
    // A missing parent is logged and the half keeps its present parent and placement.
    if (!players) {
        Debug::LogError(std::string("Player: no ") + path + " to " + what);
        return;
    }
    transform()->SetParent(players->transform(), true);
    transform()->SetLocalRotation(Quaternion::Identity());
    // A networked half is made at the scene root, outside the canvas and its scale: keeping its
    // world size there would leave it scaled against the board.
    transform()->SetLocalScale({1, 1, 1});
    // Comes after SetParent because the side's coordinates count from the new parent.
    PlaceBySide();
}

void Player::Instance_OnPlayerDataNetworkListChanged(Object*, const EventArgs&) {
    GameManager* gm = GameManager::Instance();
    canControl = gm && gm->IsHost();
    // The manager's player records use the same order as the relay check in InitializeRpcs: 0 for
    // You, 1 for Opponent.
    playerIndex = playerSide == PlayerSide::You ? 0 : 1;
    NetworkPlayerData data = gm ? gm->GetPlayerDataFromPlayerIndex(playerIndex) : NetworkPlayerData{};
    Debug::Log(Format("Player: DataChanged index {0} data {1}", playerIndex, data.ToString()));
    // An empty colour means there is nothing to apply yet, so the half keeps the one it has.
    if (data.colorId.empty()) return;
    try {
        SetColor(Utils::GetColorFromHex(data.colorId.str()));
    } catch (const std::exception& e) {
        // The colour came from the other phone: a text that is no colour keeps the half as it was.
        Debug::LogWarning("Player: colour " + data.colorId.str() + " refused: " + e.what());
    }
}

// ---- Remote calls

void Player::InitializeRpcs() {
    using platform::net::Reader;
    using Kind = platform::net::NetworkBehaviour::RpcKind;
    Ref<Player> self(this);
    // Reads a payload that must be exactly one 32-bit integer; a short one or one with bytes left
    // over gives false. The number itself is not range-checked here: the host compares it with the
    // half's side, and the receiving phone ignores values that are neither side.
    auto side = [](Reader& r, PlayerSide& out) {
        int32_t v = 0;
        if (!r.I32(v) || !r.End()) return false;
        out = static_cast<PlayerSide>(v);
        return true;
    };
    RegisterRpc(kOnPlayerInitServerRPC, "OnPlayerInitServerRPC", Kind::Server,
                [self](Reader& r, uint64_t sender) {
                    if (!r.End()) return false;
                    if (self) self->OnReceive_OnPlayerInitServerRPC(sender);
                    return true;
                });
    RegisterRpc(
        kPlayerPulledServerRPC, "PlayerPulledServerRPC", Kind::Server,
        [self, side](Reader& r, uint64_t sender) {
            PlayerSide s = PlayerSide::Opponent;
            if (!side(r, s)) return false;
            if (!self) return true;
            // Relayed only for the half's own player, for its own side, while the match
            // runs: the sender is who the transport says, whatever the payload claims.
            GameManager* gm = GameManager::Instance();
            // Client 0 owns You and client 1 owns Opponent. A call from client 1 on the Opponent
            // half naming Opponent is relayed; the same client naming You, or calling on the You
            // half, is logged and dropped.
            uint64_t owner = self->playerSide == PlayerSide::You ? 0 : 1;
            if (!gm || !gm->GameIsRunning || sender != owner || s != self->playerSide) {
                Debug::Log(Format("Player: pull from client {0} for {1} not relayed", sender, NameOf(s)));
                // The payload was well formed, so the handler still reports true; only the relay
                // is left out.
                return true;
            }
            self->PlayerPulledClientRPC(s);
            return true;
        });
    RegisterRpc(kPlayerPulledClientRPC, "PlayerPulledClientRPC", Kind::Client,
                [self, side](Reader& r, uint64_t) {
                    PlayerSide s = PlayerSide::Opponent;
                    if (!side(r, s)) return false;
                    if (self) self->OnReceive_PlayerPulledClientRPC(s, self->NetworkBehaviour::IsHost());
                    return true;
                });
    RegisterRpc(kPlayerMovedAfterPullClientRPC, "PlayerMovedAfterPullClientRPC", Kind::Client,
                [self](Reader& r, uint64_t) {
                    if (!r.End()) return false;
                    if (self) self->OnReceive_PlayerMovedAfterPullClientRPC();
                    return true;
                });
}

void Player::OnPlayerInitServerRPC() {
    SendServerRpc(kOnPlayerInitServerRPC, platform::net::Writer{});
}

void Player::PlayerPulledServerRPC(PlayerSide side) {
    platform::net::Writer w;
    w.I32(static_cast<int32_t>(side));
    SendServerRpc(kPlayerPulledServerRPC, w);
}

void Player::PlayerPulledClientRPC(PlayerSide side) {
    platform::net::Writer w;
    w.I32(static_cast<int32_t>(side));
    SendClientRpc(kPlayerPulledClientRPC, w);
}

void Player::PlayerMovedAfterPullClientRPC() {
    SendClientRpc(kPlayerMovedAfterPullClientRPC, platform::net::Writer{});
}

void Player::OnReceive_OnPlayerInitServerRPC(uint64_t senderClientId) {
    Debug::Log("Initialized " + std::to_string(senderClientId));
}

// The sign depends on the receiving phone, so that a player's own pull brings the Divider down
// towards the bottom of their own screen. With MoveDelta 20, a pull by You gives -20 on the host
// and +20 on the other phone; a pull by Opponent gives the reverse. An unknown side returns before
// the handlers, the splash and the sound.
void Player::OnReceive_PlayerPulledClientRPC(PlayerSide side, bool isHost) {
    Debug::Log("Player: Player Pulled " + NameOf(playerSide));
    float delta;
    if (side == PlayerSide::You)
        delta = isHost ? -MoveDelta : MoveDelta;
    else if (side == PlayerSide::Opponent)
        delta = isHost ? MoveDelta : -MoveDelta;
    else
        return;
    auto handlers = RemotePullEvent;  // a handler may replace the list
    for (auto& h : handlers)
        if (h) h(this, delta);
    PlayerMovedAfterPull();
}

void Player::OnReceive_PlayerMovedAfterPullClientRPC() {
    PlayerMovedAfterPull();
}

}  // namespace tallowen
