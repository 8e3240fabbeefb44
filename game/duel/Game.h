#pragma once
// The game scene's controller: its start-up, the main menu's operations, and the match. Every pull
// moves the Divider a fixed step in world space; the player who brings it onto or past their own
// border line wins. A match runs menu -> count-down -> running -> ended, and ends once (see Match.md
// beside this file).
#include <functional>
#include <random>
#include <string>

#include "engine/ui/RawImage.h"
#include "game/GameCommon.h"
#include "game/duel/Counter.h"
#include "game/duel/Menu.h"
#include "game/duel/Player.h"
#include "game/duel/PlayerSide.h"
#include "game/duel/VersionManager.h"
#include "game/duel/themes/Customize.h"
#include "game/framework/SceneSingleton.h"
#include "game/online/GameManager.h"

namespace tallowen {

class Game : public Component, public SceneSingleton<Game> {
public:
    // The game scene's own name for the build numbers: the same enumeration as the version manager's.
    using VersionNumber = VersionManager::VersionNumber;

    // Scene settings and state, in the order the controller keeps them.
    VersionNumber currentVersionNumber = VersionNumber::Version_1_61;
    GameObject* managerTemplate = nullptr;  // not read
    bool GameIsRunning = false;
    Ref<RectTransform> Divider;
    Ref<RectTransform> PlayerABorder;  // above the Divider
    Ref<RectTransform> PlayerBBorder;  // below the Divider
    Ref<engine::RawImage> bg;
    float SingleMove = 5.0f;         // the Divider's step per pull, world units
    float SplashVisibleTime = 0.5f;  // not read: each half has its own
    Ref<Counter> counter;
    Ref<Customize> customize;  // the customisation screen
    Ref<Transform> botText;
    int playCountForNotificationConfirm = 2;
    int playCountForAppReviewPrompt = 5;
    float HalfScreenHeight = 0;
    double LevelStartTime = 0;
    std::mt19937 rand{std::random_device{}()};  // not read
    bool NoAdsNoReviewNoNotificationRequest = false;
    Ref<Menu> menu;  // the main menu panel
    float currentBotFrequency = 0.5f;
    int botDifficulty = 1;
    bool botGame = false;
    bool isConnected = false;      // not read
    Ref<Player> playerA;           // the top half, side Opponent
    Ref<Player> playerB;           // the bottom half, side You
    Ref<GameManager> gameManager;  // not read: the manager is reached through GameManager::Instance
    Ref<Transform> onlineVS;
    // The applied theme; the default one until LoadTheme reads the saved one.
    ThemeVariantObjectPtr loadedThemeObject = Customize::GetDefaultThemeObject();

    // ---- The match
    void HideMenuAndRestart2PlayerGame();
    void HideMenuAndRestartBotGame();
    void RestartGame();
    void CreateLocalPlayers();
    void PlayerPulledEventAction(Player* sender, PlayerSide dir);
    void MoveDivider(float yDelta);  // world units, up when positive
    // A half's relayed pull; a half set to follow the game's step moves by SingleMove instead.
    void MoveDividerForRemotePull(Player* sender, float delta);
    // The Divider's height above its rest, in its parent's units (canvas units on the board).
    float DividerOffset() const;
    // A networked game runs: the match is online.
    bool IsOnlineMatch() const;
    // Leaves a networked game (the other phone left, or the player is done): play stops without a
    // result, the connection closes, and the menu shows unless the results are up.
    void LeaveOnlineMatch();
    void CheckWinner();
    std::string GetPlayerColor() const {
        return loadedThemeObject ? loadedThemeObject->playerAColor.value_or("") : "";
    }
    void SetOnlinePlayerA(Player* player);
    void SetOnlinePlayerB(Player* player);
    void Player_OnAllPlayerReadyToPlay(Object* sender, const EventArgs& args);

    // ---- Scene flow
    // Once per application version: the how-to-play and welcome popups.
    void DoFirstOpenActions();
    // Reads the applied theme, paints the board with it and makes Game the one pull handler of
    // both halves. A colour text that is not a colour paints that place in the default theme's colour.
    void LoadTheme();
    void ShowMenu();
    void DoPostConsentActions();
    // A routine for the caller to start: `action` after `delayTime` seconds of game time.
    Routine CallAfterSometime(float delayTime, std::function<void()> action);
    void SaveTheme(const std::string& theme, Color playerABody, Color playerBBody);  // does nothing
    // Any value is kept; only 0, 1 and 2 take that difficulty's remote interval.
    void SetBotDifficulty(int difficult);

    // ---- Menu buttons
    void ShowPlayOptions();
    void ShowFullMenu();
    void ShowDifficultyPopup();
    void HideMenuAndCustomize();
    void OpenSettingsPopup();
    void OpenInfoPopup();
    void OpenHowToPlayPopup();
    void AttemptToQuit();
    void CreateLobby();
    void QuickJoinLobby();
    void HideMenuAndShowVsUI();
    void HideMenuAndJoinVsGame(const std::string& code);  // does nothing
    void ShowOnlineCode();                                // does nothing

    // ---- End of a match
    // Ends the running match: play stops, the match is counted, the results popup opens and the
    // prompts follow. A call while no match is running does nothing, so one match ends once.
    virtual void EndGame(Color playerColor);
    void ShowResults(Color PlayerColor);
    void TryCheckingNotificationPermission(bool gameStart, bool checkPlayCount);
    void ShowInterstitialAdIfAvailable();
    // `successAction` runs when the reward is earned, when no advert is available, or at once when
    // the remote switch leaves the advert out.
    void ShowRewardedAdIfAvailable(std::function<void()> successAction);
    void CheckUserConsent(std::function<void()> endAction);

    void SceneManager_sceneLoaded(const Scene& scene);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void AddOnlinePullHandler(Player* player, const char* line, float direction);
    void CountDownEnded();
    void StartPlay();
    void OnHostCanPlay(bool canPlay);
    void OnLobbyCreated();
    void OnLobbyCreateFailed();
    void OnLobbyJoined();
    void OnLobbyJoinFailed();
    void ShowLobbyCode(bool hosting);
    int sceneLoadedListener_ = 0;
    void SetHalvesCanPlay(bool canPlay);
    static void SetShown(Component* c, bool shown);
    static bool SetShownIs(Component* c);
};

}  // namespace tallowen
