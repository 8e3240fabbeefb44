/*
 * Drives the duel from menu to results. Menu buttons set up a local or bot match, the online lobby
 * leads to the same RestartGame, and its count-down ends in StartPlay. Pulls then shift the
 * Divider until a border is reached, and EndGame opens the results, which lead to a rematch or the
 * menu. GameIsRunning marks the span from StartPlay to EndGame; botGame must be set before
 * RestartGame, because the label and the bot depend on it. Online, the joining phone waits for the
 * host's signal, and Update leaves the win check to the match manager.
 */
#include "game/duel/Game.h"

#include "engine/Screen.h"
#include "engine/ui/Text.h"
#include "game/framework/AudioManager.h"
#include "game/framework/EventsManager.h"
#include "game/framework/PopupManager.h"
#include "game/framework/SaveHelper.h"
#include "game/framework/SaveManager.h"
#include "game/framework/Utils.h"
#include "game/online/NuvelNetworkManager.h"
#include "game/services/AdsManager.h"
#include "game/services/FirebaseManager.h"
#include "game/services/HandleAppReview.h"
#include "game/services/NotificationManager.h"
#include "game/services/NuvelServicesManager.h"
#include "platform/net/NetworkManager.h"

namespace tallowen {

namespace {
// A divisor of 0 takes the count itself as the remainder, so such a test holds only at 0.
int32_t Remainder(int32_t count, int32_t divisor) {
    return divisor == 0 ? count : count % divisor;
}

PopupManager* Popups() {
    return PopupManager::Instance();
}
}  // namespace

void Game::Awake() {
    BecomeInstance();
}

void Game::OnEnable() {
    Ref<Game> self(this);
    sceneLoadedListener_ = SceneManager::AddSceneLoaded([self](const Scene& scene) {
        if (self) self->SceneManager_sceneLoaded(scene);
    });
}

void Game::OnDisable() {
    // Each enable adds a listener, so the kept id has to be removed here or they would pile up.
    SceneManager::RemoveSceneLoaded(sceneLoadedListener_);
    sceneLoadedListener_ = 0;
}

void Game::SceneManager_sceneLoaded(const Scene&) {}

void Game::OnDestroy() {
    // A fresh callback of the same operation on this object finds the subscribed one.
    EventsManager::UnsubscribeEventListener(TriggerEventType::GOTO_MENU,
                                            EventCallback(this, &Game::ShowMenu));
    LeaveInstance();
}

// The screens are hidden first, and ShowMenu at the end brings back the menu and its background.
// LoadTheme has to run before any match is set up, since CreateLocalPlayers reads
// loadedThemeObject without a check.
void Game::Start() {
    if (PopupManager* popups = Popups()) popups->ResetCanvas();
    HalfScreenHeight = static_cast<float>(Screen::height() / 2);
    EventsManager::SubscribeEventListener(TriggerEventType::GOTO_MENU, EventCallback(this, &Game::ShowMenu));
    SetShown(menu.get(), false);
    SetShown(botText.get(), false);
    SetShown(customize.get(), false);
    SetShown(bg.get(), false);
    SetShown(onlineVS.get(), false);
    if (GameManager* gm = GameManager::Instance()) {
        // Kept for the life of the manager: a destroyed Game is skipped through its Ref.
        Ref<Game> self(this);
        gm->OnAllPlayerReadyToPlay.Add([self](Object* sender, const EventArgs& args) {
            if (self) self->Player_OnAllPlayerReadyToPlay(sender, args);
        });
        gm->OnPlayerCanPlayGame.Add([self](Object*, const GameManager::OnPlayerCanPlayChangedEventArgs& e) {
            if (self) self->OnHostCanPlay(e.canPlay);
        });
    }
    DoFirstOpenActions();
    LoadTheme();
    ShowMenu();
}

void Game::Update() {
    // Online, the match manager's check decides, on the host's relayed pulls, so both phones end
    // with the same winner.
    if (GameIsRunning && !IsOnlineMatch()) CheckWinner();
}

bool Game::IsOnlineMatch() const {
    GameManager* gm = GameManager::Instance();
    return gm && gm->IsNetworkRunning();
}

float Game::DividerOffset() const {
    return Divider ? Divider->localPosition().y : 0;
}

void Game::LeaveOnlineMatch() {
    // Worked out before the lines below clear the flags it reads. No running match, no VS screen,
    // a visible board and no count-down together mean the results are up, and their buttons bring
    // back the menu. When a match is left midway, GameIsRunning is still true here, so resultsUp
    // is false and the menu opens at once; read after the reset it could come out true.
    bool resultsUp = !GameIsRunning && !SetShownIs(onlineVS.get()) && SetShownIs(Divider.get()) &&
                     !(counter && counter->internalCountStarted);
    SetHalvesCanPlay(false);
    GameIsRunning = false;
    if (counter) {
        counter->internalCountStarted = false;
        // Dropping the action along with the flag keeps an abandoned count-down from starting
        // play.
        counter->endAction = nullptr;
        counter->gameObject()->SetActive(false);
    }
    if (auto* nm = platform::net::NetworkManager::Singleton()) nm->Shutdown();
    SetShown(onlineVS.get(), false);
    if (!resultsUp) ShowMenu();
}

bool Game::SetShownIs(Component* c) {
    return c && c->gameObject()->activeSelf();
}

void Game::SetShown(Component* c, bool shown) {
    if (c) c->gameObject()->SetActive(shown);
}

// ---- Scene flow

void Game::DoFirstOpenActions() {
    // Start and DoPostConsentActions both come through here; once the mark is stored, a further
    // call opens nothing.
    const std::string& version = Application::version();
    if (SaveHelper::GetInt(SaveHelper::KEY_WELCOME) != 0) {
        Debug::Log("Skip whowing welcome for " + version);
        return;
    }
    if (PopupManager* popups = Popups()) popups->OpenPopup_HowToPlay();
    // Marked before the welcome opens: whatever happens next, this version does not ask again.
    SaveHelper::Set(SaveHelper::KEY_WELCOME, int32_t{1});
    Debug::Log("Showing welcome for " + version);
    if (PopupManager* popups = Popups()) popups->OpenPopup_Welcome();
    if (FirebaseManager* fm = FirebaseManager::Instance()) fm->SendEvent_ShowWelcome(version);
}

void Game::LoadTheme() {
    // A saved customisation wins. Without one the theme already loaded stays, and the default
    // serves only when there is none yet.
    if (customize)
        if (ThemeVariantObjectPtr applied = customize->LoadCustomization()) loadedThemeObject = applied;
    if (!loadedThemeObject) loadedThemeObject = Customize::GetDefaultThemeObject();
    // GetColor paints a colour text that is not a colour in the default theme's colour, with a
    // warning: a damaged saved theme never keeps the board or the menu from showing.
    if (bg) bg->color = loadedThemeObject->GetColor(ThemeColor::Background);
    if (playerA && playerA->body) playerA->body->color = loadedThemeObject->GetColor(ThemeColor::PlayerA);
    if (playerB && playerB->body) playerB->body->color = loadedThemeObject->GetColor(ThemeColor::PlayerB);
    // Assigned, not added: however often this runs, each half has exactly one pull handler.
    Ref<Game> self(this);
    auto handler = [self](Player* sender, PlayerSide dir) {
        if (self) self->PlayerPulledEventAction(sender, dir);
    };
    // Assigning also removes a handler that AddOnlinePullHandler appended to the same player.
    if (playerA) playerA->PlayerPulledEvent = {handler};
    if (playerB) playerB->PlayerPulledEvent = {handler};
}

void Game::ShowMenu() {
    if (menu) menu->ShowFullMenuItems();
    LoadTheme();  // a theme applied on the customisation screen reaches the board here
    SetShown(bg.get(), true);
    SetShown(menu.get(), true);
    SetShown(botText.get(), false);
    SetShown(customize.get(), false);
    if (Divider) Divider->SetLocalPosition({0, 0, 0});
}

void Game::DoPostConsentActions() {
    DoFirstOpenActions();
    LoadTheme();
}

Routine Game::CallAfterSometime(float delayTime, std::function<void()> action) {
    // The parameters are taken by value so that they live in the coroutine's frame during the
    // wait; references could be gone when it resumes.
    co_await WaitForSeconds(delayTime);
    if (action) action();
}

void Game::SaveTheme(const std::string&, Color, Color) {}

// Takes effect at the next StartPlay, which hands currentBotFrequency to the bot. A level outside
// 0 to 2 is still stored in botDifficulty but leaves the frequency alone.
void Game::SetBotDifficulty(int difficult) {
    botDifficulty = difficult;
    const NuvelServicesManager* remote = NuvelServicesManager::Instance();
    using Defaults = NuvelServicesManager::Defaults;
    switch (difficult) {
        case 0:
            currentBotFrequency =
                remote ? remote->FLOAT_BOT_EASY_FREQUENCY : Defaults::FLOAT_BOT_EASY_FREQUENCY;
            break;
        case 1:
            currentBotFrequency =
                remote ? remote->FLOAT_BOT_NORMAL_FREQUENCY : Defaults::FLOAT_BOT_NORMAL_FREQUENCY;
            break;
        case 2:
            currentBotFrequency =
                remote ? remote->FLOAT_BOT_HARD_FREQUENCY : Defaults::FLOAT_BOT_HARD_FREQUENCY;
            break;
        default:
            break;  // kept as it was
    }
}

// ---- Menu buttons

void Game::ShowPlayOptions() {
    if (menu) menu->ShowPlayItems();
}

void Game::ShowFullMenu() {
    if (menu) menu->ShowFullMenuItems();
}

void Game::ShowDifficultyPopup() {
    PopupManager* popups = Popups();
    if (!popups) return;
    Ref<Game> self(this);
    // The first callback only stores the level; the second starts the match with it. ShowResults
    // also comes here for the rematch of a bot game.
    popups->OpenPopup_Difficulty(
        botDifficulty,
        [self](int level) {
            if (self) self->SetBotDifficulty(level);
        },
        [self] {
            if (self) self->HideMenuAndRestartBotGame();
        });
}

void Game::HideMenuAndCustomize() {
    SetShown(menu.get(), false);
    // The screen previews on the live board: the Divider with both halves riding on it.
    SetShown(Divider.get(), true);
    if (customize) customize->InitCustomization();
}

void Game::OpenSettingsPopup() {
    PopupManager* popups = Popups();
    if (!popups) return;
    popups->OpenPopup_Settings(
        [](bool on) {
            if (AudioManager::instance) AudioManager::instance->MuteMusic(on);
        },
        [](bool on) {
            if (AudioManager::instance) AudioManager::instance->MuteSound(on);
        },
        [](bool) {},  // the popup handles the notifications switch itself
        [](bool on) {
            if (AdsManager* ads = AdsManager::Instance()) ads->SetDataPrivacyConsents(on);
        });
}

void Game::OpenInfoPopup() {
    if (PopupManager* popups = Popups()) popups->OpenPopup_Info();
}

void Game::OpenHowToPlayPopup() {
    if (FirebaseManager* fm = FirebaseManager::Instance())
        fm->SendEvent_ShowHowToPlay(Application::version());
    if (PopupManager* popups = Popups()) popups->OpenPopup_HowToPlay();
}

void Game::AttemptToQuit() {
    if (PopupManager* popups = Popups()) popups->OpenPopup_QuitConfirm([] { Application::Quit(); });
}

void Game::CreateLobby() {
    NuvelNetworkManager* nnm = NuvelNetworkManager::Instance();
    // Without a manager the failure path is taken directly, so the player gets the same notice as
    // after a failed request. The menu stays up until OnLobbyCreated hides it.
    if (!nnm) return OnLobbyCreateFailed();
    Ref<Game> self(this);
    nnm->CreateLobbyAsync(
        "lobbyName", false,
        [self] {
            if (self) self->OnLobbyCreated();
        },
        [self] {
            if (self) self->OnLobbyCreateFailed();
        });
}

void Game::QuickJoinLobby() {
    NuvelNetworkManager* nnm = NuvelNetworkManager::Instance();
    if (!nnm) return OnLobbyJoinFailed();
    Ref<Game> self(this);
    nnm->QuickJoinLobby(
        [self] {
            if (self) self->OnLobbyJoined();
        },
        [self] {
            if (self) self->OnLobbyJoinFailed();
        });
}

// The host waits on the VS screen with its code showing until Player_OnAllPlayerReadyToPlay takes
// the screen down and starts the count-down.
void Game::OnLobbyCreated() {
    SetShown(menu.get(), false);
    SetShown(onlineVS.get(), true);
    ShowLobbyCode(true);
    Debug::Log("Game: Successfully created & joined lobby");
}

void Game::OnLobbyCreateFailed() {
    Debug::Log("Failed to create a lobby");
    // The menu stays; a short word says why nothing happened.
    if (NotificationManager* n = NotificationManager::Instance()) n->NotifyInfo_OnlineGameNotCreated();
}

void Game::OnLobbyJoined() {
    HideMenuAndShowVsUI();
    ShowLobbyCode(false);
    Debug::Log("Game: joined lobby");
}

void Game::OnLobbyJoinFailed() {
    Debug::Log("Game: Failed to join lobby");
    if (NotificationManager* n = NotificationManager::Instance()) n->NotifyInfo_NoOnlineGameToJoin();
}

void Game::ShowLobbyCode(bool hosting) {
    // The VS screen needs a child called LobbyCode with a Text on it; if one is missing, no code
    // is shown. A joining phone gets an empty text, so a code from a lobby hosted earlier does not
    // stay on screen.
    Transform* label = onlineVS ? onlineVS->Find("LobbyCode") : nullptr;
    auto* text = label ? label->gameObject()->GetComponent<engine::Text>() : nullptr;
    if (!text) return;
    NuvelNetworkManager* nnm = NuvelNetworkManager::Instance();
    text->text =
        hosting && nnm && nnm->joinedLobby() ? "Code " + nnm->joinedLobby()->lobbyCode : std::string();
}

void Game::HideMenuAndShowVsUI() {
    SetShown(menu.get(), false);
    SetShown(onlineVS.get(), true);
}

void Game::HideMenuAndJoinVsGame(const std::string&) {}

void Game::ShowOnlineCode() {}

// ---- The match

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

// Gives both halves fresh data in the theme's colours. playerA is the Opponent side and playerB
// the You side, which has to agree with PlayerPulledEventAction (Opponent up, You down) and
// CheckWinner (A wins at the top, B at the bottom). The colour also stands for the winner, since
// EndGame receives nothing else.
void Game::CreateLocalPlayers() {
    SetShown(PlayerABorder.get(), true);
    SetShown(PlayerBBorder.get(), true);
    SetShown(Divider.get(), true);
    if (playerA) {
        auto props = std::make_shared<PlayerData>();
        props->BodyColor = loadedThemeObject->GetColor(ThemeColor::PlayerA);
        playerA->Init(PlayerSide::Opponent, false, props, false);
    }
    if (playerB) {
        auto props = std::make_shared<PlayerData>();
        props->BodyColor = loadedThemeObject->GetColor(ThemeColor::PlayerB);
        playerB->Init(PlayerSide::You, false, props, true);
    }
}

// Shared by local, bot and online matches, and by the two-player rematch, which keeps its players
// as they are. Only the Divider's y goes back to 0; x and z stay.
void Game::RestartGame() {
    SetShown(botText.get(), botGame);
    if (Divider) {
        Vector3 p = Divider->localPosition();
        Divider->SetLocalPosition({p.x, 0, p.z});
    }
    if (AudioManager::instance) AudioManager::instance->StopBackgroundMusic();
    if (counter) {
        Ref<Game> self(this);
        // StartAtZero replaces any earlier action, so a restart during a count-down still starts
        // play only once.
        counter->StartAtZero([self] {
            if (self) self->CountDownEnded();
        });
    }
}

// Calls the halves directly rather than through the manager's event, so it also works without a
// GameManager.
void Game::SetHalvesCanPlay(bool canPlay) {
    GameManager::OnPlayerCanPlayChangedEventArgs args;
    args.canPlay = canPlay;
    if (playerA) playerA->Instance_OnPlayerCanPlayGame(this, args);
    if (playerB) playerB->Instance_OnPlayerCanPlayGame(this, args);
}

void Game::CountDownEnded() {
    // Online, the joining phone plays on the host's signal (OnHostCanPlay), which may come a little
    // before or after its own count-down ends: both phones then start and end on the same calls.
    if (IsOnlineMatch() && !GameManager::Instance()->IsHost()) return;
    StartPlay();
}

void Game::OnHostCanPlay(bool canPlay) {
    GameManager* gm = GameManager::Instance();
    // A false signal does nothing here, because a match ends through EndGame, and a repeated true
    // one is stopped by GameIsRunning. Offline and on the host the signal is ignored, as
    // CountDownEnded starts play there.
    if (!canPlay || GameIsRunning || !gm || !gm->IsNetworkRunning() || gm->IsHost()) return;
    if (counter) {
        // If the signal comes first, this phone's own count-down is cut short and hidden, so it
        // does not run on over the match.
        counter->internalCountStarted = false;
        counter->endAction = nullptr;
        counter->gameObject()->SetActive(false);
    }
    StartPlay();
}

void Game::StartPlay() {
    if (GameManager* gm = GameManager::Instance()) gm->SetPlayerCanPlayStatusClientRPC(true);
    SetHalvesCanPlay(true);
    // From here on Update checks a local match for a winner. The time taken next is the base of
    // the duration EndGame reports.
    GameIsRunning = true;
    LevelStartTime = Time::timeAsDouble();
    if (FirebaseManager* fm = FirebaseManager::Instance()) fm->SendEvent_LevelStart(botGame);
    if (AudioManager::instance) AudioManager::instance->PlayGameAudio();
    // The bot takes playerA, the Opponent half, after the halves have been released for play.
    if (botGame && playerA) playerA->SetAsBot(currentBotFrequency);
}

void Game::PlayerPulledEventAction(Player*, PlayerSide dir) {
    Debug::Log(NameOf(dir) + " pulled");
    // Down is towards B's win, up towards A's. With SingleMove 0.5, three pulls by You and one by
    // the Opponent move the divider by -1 in all.
    MoveDivider(dir == PlayerSide::You ? -SingleMove : SingleMove);
}

void Game::MoveDivider(float yDelta) {
    if (Divider) Divider->Translate({0, yDelta, 0});
}

void Game::CheckWinner() {
    if (!Divider) return;
    // Touching the border is enough: with A's border at y 4, a Divider at exactly 4 wins for A.
    // Both tests run in one pass, but once the first has ended the match, the EndGame call of the
    // second is ignored.
    if (PlayerABorder && playerA && Divider->position().y - PlayerABorder->position().y >= 0)
        EndGame(playerA->playerProps->BodyColor);
    if (PlayerBBorder && playerB && Divider->position().y - PlayerBBorder->position().y <= 0)
        EndGame(playerB->playerProps->BodyColor);
}

void Game::EndGame(Color playerColor) {
    // The win check and, online, the host's relay of every phone's report can both end one match;
    // only the first call counts it and opens its results.
    if (!GameIsRunning) {
        Debug::Log("Game: EndGame ignored, no match is running");
        return;
    }
    if (GameManager* gm = GameManager::Instance()) gm->SetPlayerCanPlayStatusClientRPC(false);
    SetHalvesCanPlay(false);
    // Cleared before the results open: LeaveOnlineMatch takes a running match to mean that no
    // results are showing, and a second EndGame has to stop at the check above.
    GameIsRunning = false;
    if (FirebaseManager* fm = FirebaseManager::Instance())
        fm->SendEvent_LevelEnd(Time::timeAsDouble() - LevelStartTime);
    // Read before the increment for the review test below, while the notification check reads the
    // new count. Counting from 0 with both divisors at 5, the review falls after matches 1, 6 and
    // 11, the permission question after matches 5 and 10.
    int32_t previous = SaveHelper::GetInt(SaveHelper::KEY_PLAYCOUNT);
    SaveHelper::IncrementInt(SaveHelper::KEY_PLAYCOUNT, 1);
    if (SaveManager* store = SaveManager::Instance()) store->PrintAll();
    // With this flag set the match is still counted and its results shown; only the permission
    // question, the review and the advert are left out.
    bool noPrompts = NoAdsNoReviewNoNotificationRequest;
    ShowResults(playerColor);
    if (noPrompts) return;
    // None of these waits for the player: the question, the review and the advert may all be up
    // together with the results.
    TryCheckingNotificationPermission(false, true);
    if (Remainder(previous, playCountForAppReviewPrompt) == 0) {
        // The event reports a prompt, so it goes only with one.
        if (HandleAppReview* review = HandleAppReview::Instance()) {
            review->PromptAppReview();
            if (FirebaseManager* fm = FirebaseManager::Instance()) fm->SendEvent_AppReviewPrompt();
        }
    }
    (Game::Instance() ? Game::Instance() : this)->ShowInterstitialAdIfAvailable();
}

void Game::ShowResults(Color PlayerColor) {
    if (PopupManager* popups = Popups(); popups && IsOnlineMatch()) {
        // A new online match starts from the lobby: either answer leaves this one.
        Ref<Game> self(this);
        // LeaveOnlineMatch does not open the menu when it finds the results up, so ShowMenu is
        // called here as well.
        auto leave = [self] {
            if (!self) return;
            self->LeaveOnlineMatch();
            self->ShowMenu();
        };
        popups->OpenPopup_Result(PlayerColor, false, leave, leave);
    } else if (PopupManager* popups = Popups()) {
        Ref<Game> self(this);
        popups->OpenPopup_Result(
            PlayerColor, botGame,
            [self] {
                // botGame is read when the callback runs. A bot rematch goes through the
                // difficulty popup, so the level can be changed first; a two-player rematch starts
                // its count-down at once.
                if (!self) return;
                if (self->botGame)
                    self->ShowDifficultyPopup();
                else
                    self->RestartGame();
            },
            [self] {
                if (self) self->ShowMenu();
            });
    }
    if (AudioManager::instance) AudioManager::instance->PlayMenuAudio();
}

void Game::TryCheckingNotificationPermission(bool gameStart, bool checkPlayCount) {
    // With checkPlayCount false the play count is not looked at, and only the stored setting can
    // stop the question.
    if (checkPlayCount &&
        Remainder(SaveHelper::GetInt(SaveHelper::KEY_PLAYCOUNT), playCountForNotificationConfirm) != 0)
        return;
    if (SaveHelper::GetInt(SaveHelper::KEY_NOTIFICATIONS_ON) != 0) return;  // already on
    FirebaseManager* fm = FirebaseManager::Instance();
    if (!fm) return;
    fm->AskNotificationPermission(gameStart ? "game_start" : "end_game", [](int answer) {
        // Only an answer of 1 is a yes. Any other stores 0, so the question can come again at a
        // later multiple. The lambda holds no Game, so it does not depend on this object still
        // being there.
        int32_t on = answer == 1 ? 1 : 0;
        SaveHelper::Set(SaveHelper::KEY_NOTIFICATIONS_ON, on);
        if (on == 1)
            if (FirebaseManager* f = FirebaseManager::Instance()) f->EnableNotifications();
    });
}

void Game::ShowInterstitialAdIfAvailable() {
    const NuvelServicesManager* remote = NuvelServicesManager::Instance();
    // The services manager's value decides when there is a manager; otherwise the built-in default
    // does.
    bool enabled =
        remote ? remote->BOOL_ENABLE_GAMEEND_AD : NuvelServicesManager::Defaults::BOOL_ENABLE_GAMEEND_AD;
    if (!enabled) {
        Debug::Log("Game: ShowInterstitialAdIfAvailable is bypassed as its false in remote config");
        return;
    }
    AdsManager* ads = AdsManager::Instance();
    if (!ads) return;  // no advert to show
    ads->ShowInterstitialAdsIfPossible(
        [] {
            if (PopupManager* popups = Popups()) popups->OpenPopup_AdsWaiting();
        },
        [] {
            if (PopupManager* popups = Popups()) popups->ClosePopup_AdsWaiting();
        },
        nullptr);
}

// successAction runs on the spot when this advert is switched off or there is no ads manager.
// Otherwise it is handed over and not called here, so a caller must not count on it having run
// when this returns.
void Game::ShowRewardedAdIfAvailable(std::function<void()> successAction) {
    const NuvelServicesManager* remote = NuvelServicesManager::Instance();
    bool enabled = remote ? remote->BOOL_ENABLE_CUSTOMIZEAPPLY_AD
                          : NuvelServicesManager::Defaults::BOOL_ENABLE_CUSTOMIZEAPPLY_AD;
    if (!enabled) {
        Debug::Log("Game: ShowRewardedAdIfAvailable is bypassed as its false in remote config");
        if (successAction) successAction();
        return;
    }
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        // No advert can be shown: the player is not held back for it.
        if (successAction) successAction();
        return;
    }
    ads->ShowRewardedAdsIfPossible(
        [] {
            if (PopupManager* popups = Popups()) popups->OpenPopup_AdsWaiting();
        },
        [] {
            if (PopupManager* popups = Popups()) popups->ClosePopup_AdsWaiting();
        },
        std::move(successAction));
}

void Game::CheckUserConsent(std::function<void()> endAction) {
    AdsManager* ads = AdsManager::Instance();
    PopupManager* popups = Popups();
    // Without adverts, or without a popup to ask in, there is nothing to wait for.
    if (!ads || !popups || ads->GetConsentStatus() != ConsentStatus::NotDetermined) {
        if (endAction) endAction();
        return;
    }
    popups->OpenPopup_AdsConsent([endAction](bool answer) {
        // The answer is passed on before endAction runs, so the steps that follow come after the
        // consent is set. endAction is captured by value because the callback may run after this
        // method has returned.
        if (AdsManager* a = AdsManager::Instance()) a->SetDataPrivacyConsents(answer);
        Debug::Log("Set Ads Personalization " + TextOf(answer));
        if (endAction) endAction();
    });
}

void Game::MoveDividerForRemotePull(Player* sender, float delta) {
    // With moveDeltaFollowsGame set, only the direction of delta is kept: at SingleMove 0.5, a
    // delta of 2 moves 0.5 and one of -2 moves -0.5, while 0 takes the negative branch. Otherwise
    // delta is used as given.
    if (sender && sender->moveDeltaFollowsGame) delta = delta > 0 ? SingleMove : -SingleMove;
    MoveDivider(delta);
    Debug::Log("Player: Divider at " + TextOf(DividerOffset()));
}

void Game::SetOnlinePlayerA(Player* player) {
    Debug::Log("Game: SetOnlinePlayerA");
    // Replaces the half held so far, so SetHalvesCanPlay and the later steps of the match reach
    // the networked player.
    playerA = player;
    AddOnlinePullHandler(player, "Game: PlayerA pulled", 1);
}

void Game::SetOnlinePlayerB(Player* player) {
    Debug::Log("Game: SetOnlinePlayerB");
    playerB = player;
    AddOnlinePullHandler(player, "Game: PlayerB pulled", -1);
}

// Online halves move the divider by their slot (A up, B down), whatever side they report.
void Game::AddOnlinePullHandler(Player* player, const char* line, float direction) {
    if (!player) return;
    Ref<Game> self(this);
    // Appended, so registering the same player twice would move the divider two steps per pull.
    // The text is kept as a bare pointer and must outlive the handler, as string literals do.
    // SingleMove is read at each pull, so a changed value applies at once.
    player->PlayerPulledEvent.push_back([self, line, direction](Player*, PlayerSide) {
        if (!self) return;
        Debug::Log(line);
        self->MoveDivider(direction * self->SingleMove);
    });
}

void Game::Player_OnAllPlayerReadyToPlay(Object*, const EventArgs&) {
    // An online match is a duel of the two phones' players: no bot, and the scene's own halves
    // stand aside for the networked ones.
    botGame = false;
    // A missing networkObject marks a half as the scene's own; networked ones already set in its
    // place stay visible.
    for (Player* half : {playerA.get(), playerB.get()})
        if (half && !half->networkObject()) half->Hide();
    SetShown(menu.get(), false);
    SetShown(onlineVS.get(), false);
    SetShown(PlayerABorder.get(), true);
    SetShown(PlayerBBorder.get(), true);
    SetShown(Divider.get(), true);
    // CreateLocalPlayers is not called on this path, so the networked halves keep the data they
    // came with.
    RestartGame();
}

}  // namespace tallowen
