#pragma once
// The game scene's controller: the match. Every pull moves the Divider a fixed step in world space;
// the player who brings it onto or past their own border line wins. A match runs menu -> count-down
// -> running -> ended (see Match.md beside this file).
#include <random>
#include <string>

#include "engine/ui/Graphic.h"
#include "game/GameCommon.h"
#include "game/duel/Counter.h"
#include "game/duel/Player.h"
#include "game/duel/PlayerSide.h"
#include "game/online/GameManager.h"

namespace tallowen {

// The theme colours the board is painted with, as colour texts. Holds the default theme until the
// applied theme record takes its place.
struct LoadedThemeColors {
    std::string playerAColor = "01acf8";
    std::string playerBColor = "f8331f";
    std::string bgColor = "83cc28";
};

class Game : public Component {
public:
    enum class VersionNumber : int32_t {
        Version_None = 0,
        Version_1_58 = 158,
        Version_1_60 = 160,
        Version_1_61 = 161,
    };

    static Game* instance;
    static Game* Instance() { return instance; }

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
    Ref<Component> customize;  // the customisation screen, once it exists
    Ref<Transform> botText;
    int playCountForNotificationConfirm = 2;
    int playCountForAppReviewPrompt = 5;
    float HalfScreenHeight = 0;
    double LevelStartTime = 0;
    std::mt19937 rand{std::random_device{}()};  // not read
    bool NoAdsNoReviewNoNotificationRequest = false;
    Ref<Component> menu;  // the main menu panel, once it exists
    float currentBotFrequency = 0.5f;
    int botDifficulty = 1;
    bool botGame = false;
    bool isConnected = false;  // not read
    Ref<Player> playerA;  // the top half, side Opponent
    Ref<Player> playerB;  // the bottom half, side You
    Ref<GameManager> gameManager;  // not read: the manager is reached through GameManager::Instance
    Ref<Transform> onlineVS;
    LoadedThemeColors loadedThemeObject;

    void HideMenuAndRestart2PlayerGame();
    void HideMenuAndRestartBotGame();
    void RestartGame();
    void CreateLocalPlayers();
    void PlayerPulledEventAction(Player* sender, PlayerSide dir);
    void MoveDivider(float yDelta);  // world units, up when positive
    void CheckWinner();
    // Ends the match. So far only its first effects: play stops.
    virtual void EndGame(Color playerColor);
    std::string GetPlayerColor() const { return loadedThemeObject.playerAColor; }
    void SetOnlinePlayerA(Player* player);
    void SetOnlinePlayerB(Player* player);
    void Player_OnAllPlayerReadyToPlay(Object* sender, const EventArgs& args);
    // Paints the board from loadedThemeObject and makes Game the one pull handler of both halves.
    void LoadTheme();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void CountDownEnded();
    void SetHalvesCanPlay(bool canPlay);
    static void SetShown(Component* c, bool shown);
};

}  // namespace tallowen
