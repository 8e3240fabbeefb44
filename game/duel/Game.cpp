#include "game/duel/Game.h"

#include "game/framework/AudioManager.h"
#include "game/framework/Utils.h"
#include "game/services/FirebaseManager.h"

namespace tallowen {

Game* Game::instance = nullptr;

void Game::Awake() { instance = this; }

void Game::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void Game::Start() {
    HalfScreenHeight = static_cast<float>(Screen::height() / 2);
    // Until the main menu exists, the scene opens on the board with no menu; matches start from code.
    SetShown(menu.get(), false);
    SetShown(botText.get(), false);
    SetShown(customize.get(), false);
    SetShown(onlineVS.get(), false);
    if (GameManager* gm = GameManager::Instance()) {
        Ref<Game> self(this);
        gm->OnAllPlayerReadyToPlay.Add([self](Object* sender, const EventArgs& args) {
            if (self) self->Player_OnAllPlayerReadyToPlay(sender, args);
        });
    }
    LoadTheme();
}

void Game::Update() {
    if (GameIsRunning) CheckWinner();
}

void Game::SetShown(Component* c, bool shown) {
    if (c) c->gameObject()->SetActive(shown);
}

void Game::LoadTheme() {
    if (bg) bg->color = Utils::GetColorFromHex(loadedThemeObject.bgColor);
    if (playerA && playerA->body) playerA->body->color = Utils::GetColorFromHex(loadedThemeObject.playerAColor);
    if (playerB && playerB->body) playerB->body->color = Utils::GetColorFromHex(loadedThemeObject.playerBColor);
    Ref<Game> self(this);
    auto handler = [self](Player* sender, PlayerSide dir) {
        if (self) self->PlayerPulledEventAction(sender, dir);
    };
    if (playerA) playerA->PlayerPulledEvent = {handler};
    if (playerB) playerB->PlayerPulledEvent = {handler};
}

void Game::HideMenuAndRestart2PlayerGame() {
    botGame = false;
    SetShown(menu.get(), false);
    CreateLocalPlayers();
    RestartGame();
}

void Game::HideMenuAndRestartBotGame() {
    botGame = true;
    SetShown(menu.get(), false);
    CreateLocalPlayers();
    RestartGame();
}

void Game::CreateLocalPlayers() {
    SetShown(PlayerABorder.get(), true);
    SetShown(PlayerBBorder.get(), true);
    SetShown(Divider.get(), true);
    if (playerA) {
        auto props = std::make_shared<PlayerData>();
        props->BodyColor = Utils::GetColorFromHex(loadedThemeObject.playerAColor);
        playerA->Init(PlayerSide::Opponent, false, props, false);
    }
    if (playerB) {
        auto props = std::make_shared<PlayerData>();
        props->BodyColor = Utils::GetColorFromHex(loadedThemeObject.playerBColor);
        playerB->Init(PlayerSide::You, false, props, true);
    }
}

void Game::RestartGame() {
    SetShown(botText.get(), botGame);
    if (Divider) {
        Vector3 p = Divider->localPosition();
        Divider->SetLocalPosition({p.x, 0, p.z});
    }
    if (AudioManager::instance) AudioManager::instance->StopBackgroundMusic();
    if (counter) {
        Ref<Game> self(this);
        counter->StartAtZero([self] {
            if (self) self->CountDownEnded();
        });
    }
}

void Game::SetHalvesCanPlay(bool canPlay) {
    GameManager::OnPlayerCanPlayChangedEventArgs args;
    args.canPlay = canPlay;
    if (playerA) playerA->Instance_OnPlayerCanPlayGame(this, args);
    if (playerB) playerB->Instance_OnPlayerCanPlayGame(this, args);
}

void Game::CountDownEnded() {
    if (GameManager* gm = GameManager::Instance()) gm->SetPlayerCanPlayStatusClientRPC(true);
    SetHalvesCanPlay(true);
    GameIsRunning = true;
    LevelStartTime = Time::timeAsDouble();
    if (FirebaseManager* fm = FirebaseManager::Instance()) fm->SendEvent_LevelStart(botGame);
    if (AudioManager::instance) AudioManager::instance->PlayGameAudio();
    if (botGame && playerA) playerA->SetAsBot(currentBotFrequency);
}

void Game::PlayerPulledEventAction(Player*, PlayerSide dir) {
    Debug::Log(NameOf(dir) + " pulled");
    MoveDivider(dir == PlayerSide::You ? -SingleMove : SingleMove);
}

void Game::MoveDivider(float yDelta) {
    if (Divider) Divider->Translate({0, yDelta, 0});
}

void Game::CheckWinner() {
    if (!Divider) return;
    if (PlayerABorder && playerA && Divider->position().y - PlayerABorder->position().y >= 0)
        EndGame(playerA->playerProps->BodyColor);
    if (PlayerBBorder && playerB && Divider->position().y - PlayerBBorder->position().y <= 0)
        EndGame(playerB->playerProps->BodyColor);
}

void Game::EndGame(Color /*playerColor*/) {
    if (GameManager* gm = GameManager::Instance()) gm->SetPlayerCanPlayStatusClientRPC(false);
    SetHalvesCanPlay(false);
    GameIsRunning = false;
}

void Game::SetOnlinePlayerA(Player* player) {
    Debug::Log("Game: SetOnlinePlayerA");
    playerA = player;
    if (!player) return;
    Ref<Game> self(this);
    player->PlayerPulledEvent.push_back([self](Player*, PlayerSide) {
        if (!self) return;
        Debug::Log("Game: PlayerA pulled");
        self->MoveDivider(self->SingleMove);
    });
}

void Game::SetOnlinePlayerB(Player* player) {
    Debug::Log("Game: SetOnlinePlayerB");
    playerB = player;
    if (!player) return;
    Ref<Game> self(this);
    player->PlayerPulledEvent.push_back([self](Player*, PlayerSide) {
        if (!self) return;
        Debug::Log("Game: PlayerB pulled");
        self->MoveDivider(-self->SingleMove);
    });
}

void Game::Player_OnAllPlayerReadyToPlay(Object*, const EventArgs&) {
    SetShown(menu.get(), false);
    SetShown(onlineVS.get(), false);
    SetShown(PlayerABorder.get(), true);
    SetShown(PlayerBBorder.get(), true);
    SetShown(Divider.get(), true);
    RestartGame();
}

}  // namespace tallowen
