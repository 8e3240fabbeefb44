#pragma once
// The game scene, built in code: the board (background, border lines, the Divider with both halves
// riding on it), the count-down, the bot label, the main menu, the online versus panel, the popup
// service, the match manager, and the services a match calls. Each part has its own builder.
#include <optional>
#include <string>

#include "engine/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/GameCommon.h"
#include "game/duel/Game.h"
#include "game/framework/ButtonSounds.h"

namespace tallowen::GameScene {

constexpr const char* kSceneName = "Game";

// Board geometry in canvas units (1080x1920 reference). The pull step is kept in canvas units too:
// the scene turns it into Game::SingleMove world units (screen pixels) by the canvas scale every
// frame, so a match takes kBorderDistance / kPullStepCanvasUnits pulls from the centre on any window.
// At the default 540x960 window (scale 0.5) that is the step of 5 world units.
constexpr float kBorderDistance = 400;
constexpr float kPullStepCanvasUnits = 10;
constexpr float kDividerThickness = 16;
constexpr float kBorderThickness = 10;

// Keeps Game::SingleMove at kPullStepCanvasUnits canvas units whatever the window size.
class PullStepScaler : public Component {
public:
    Ref<Game> game;
    Ref<Canvas> canvas;
    float canvasUnitsPerPull = kPullStepCanvasUnits;
    void Awake() override { Apply(); }
    void Update() override { Apply(); }
    void Apply();
};

// Binds SaveHelper to the save store and registers the keys when it wakes, unless the boot did:
// the scene holds back waking while it builds, and the store must be awake before it is bound.
// Put after the SaveManager on the same object so it wakes after it, and before anything reads a key.
class SaveKeysBinder : public Component {
public:
    void Awake() override;
};

// Keeps a veil in the colour of another graphic, a little darker: the menu's backdrop follows the
// theme's background. Opaque by default, so nothing a match left on the board shows through it.
class BackdropTint : public Component {
public:
    Ref<engine::Graphic> veil;
    Ref<engine::Graphic> source;
    float alpha = 1;
    float shade = 0.8f;
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }
    void Apply();
};

// Paints every graphic on its object in one of the applied theme's colours, so each drawing of the
// board outside the match (the how-to-play board, the welcome's dots, the rope under the title)
// tells the same story as the match: player A's colour on A's side. It follows the theme the scene's
// Game has applied, and repaints when that changes; without a Game it shows the default theme.
class ThemePaint : public Component {
public:
    ThemeColor place = ThemeColor::PlayerA;
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }
    void Apply();

private:
    ThemeVariantObjectPtr fallback_;
    const ThemeVariantObject* painted_ = nullptr;
    std::optional<std::string> paintedText_;
};

// What the builders hand each other.
struct Parts {
    Canvas* canvas = nullptr;
    Game* game = nullptr;
    engine::Button* readyButton = nullptr;  // on the online panel
};

void Build();  // the whole scene, as registered under kSceneName

GameObject* BuildSaveStore();     // the save store and keys, unless the boot bound them already;
                                  // built first so the keys are bound before anything wakes
GameObject* BuildRemoteConfig();  // the remote values at their defaults, unless the boot left one
GameObject* BuildServices();      // analytics, unless one lives on from an earlier scene
GameObject* BuildAds();           // the ads manager for the whole run, started with the stored
                                  // consent, unless one lives on from an earlier scene
GameObject* BuildConnectivity();  // the checker with its no-internet dialog
GameObject* BuildDeepLinks();     // the deep-link receiver, one for the whole run
GameObject* BuildPopupService();  // the popup service with every template, on its own object
GameObject* BuildNetwork();       // the networked-object layer's manager, kept for the run
GameObject* BuildMatchManager();  // the networked match manager, inert in local matches, with the
                                  // connection callbacks and the developer net start
GameObject* BuildAudioManager();  // music and effects sources with the game's clips
// Gives a kit button its press sound: an AudioSource and ButtonSounds with the game's click clip.
// Safe to call on a button that already has either.
ButtonSounds* AddButtonSounds(GameObject* button);
Parts BuildCanvas();  // "Canvas" with "Game" and the Game controller
void BuildBackground(Parts& parts);
void BuildBoard(Parts& parts);  // borders, Divider, Players, both halves
Player* BuildPlayer(Transform* players, const char* name, PlayerSide side);
void BuildCounter(Parts& parts);
void BuildBotLabel(Parts& parts);
void BuildCustomize(Parts& parts);  // the customisation screen's object, hidden
void BuildMenu(Parts& parts);       // "Canvas/Menu": title, the full view and the play view
void BuildOnlineVS(
    Parts& parts);  // "Canvas/OnlineVs": the versus panel with its Players and ready button, hidden

}  // namespace tallowen::GameScene
