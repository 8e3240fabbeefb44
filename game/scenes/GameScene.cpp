#include "game/scenes/GameScene.h"

#include <cmath>

#include "engine/Animator.h"
#include "engine/MainThreadQueue.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextOutline.h"
#include "game/framework/AudioManager.h"
#include "game/framework/ButtonSounds.h"
#include "game/framework/DontDestroy.h"
#include "game/framework/LanguageChoice.h"
#include "game/framework/SaveHelper.h"
#include "game/framework/SaveManager.h"
#include "game/framework/Utils.h"
#include "game/online/DeveloperNetStart.h"
#include "game/online/GameManager.h"
#include "game/online/NuvelNetworkManager.h"
#include "game/scenes/PopupTemplates.h"
#include "game/scenes/Sounds.h"
#include "game/scenes/ToastTemplates.h"
#include "game/services/AdsManager.h"
#include "game/services/ConnectivityChecker.h"
#include "game/services/DeepLinkManager.h"
#include "game/services/FirebaseManager.h"
#include "game/services/HandleAppReview.h"
#include "game/services/HandleAppUpdates.h"
#include "game/services/NuvelServicesManager.h"
#include "platform/HouseAds.h"
#include "platform/cloud/CloudServices.h"
#include "platform/net/NetworkManager.h"

namespace tallowen::GameScene {

namespace {
const Color kSkin{0.97f, 0.84f, 0.69f, 1};
const Color kInk{0.16f, 0.13f, 0.12f, 1};
const Color kRope{1.0f, 0.98f, 0.92f, 1};
const Color kBorder{1, 1, 1, 0.85f};
const Color kSplash{1, 1, 1, 0.8f};

RectTransform* NewUI(const char* name, Transform* parent) {
    return GameObject::CreateUI(name, parent)->rectTransform();
}

// Board pieces never take pointer clicks: halves read the pointer themselves, and widgets added over
// the board later must still get theirs.
engine::Image* AddImage(RectTransform* rt, engine::ImageShape shape, Color color, float radius = 0) {
    auto* img = rt->gameObject()->AddComponent<engine::Image>();
    img->shape = shape;
    img->color = color;
    img->cornerRadius = radius;
    img->raycastTarget = false;
    return img;
}

RectTransform* Shape(const char* name, Transform* parent, Vector2 pos, Vector2 size, engine::ImageShape shape,
                     Color color, float radius = 0) {
    RectTransform* rt = NewUI(name, parent);
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    AddImage(rt, shape, color, radius);
    return rt;
}

// A full-width horizontal bar centred on y (canvas units from the middle of its parent).
// White text on the board gets a dark rim in a shade of the theme's background that stands out
// from it at least 4.5:1, so it reads on any theme.
void Rim(engine::Text* label, engine::Graphic* backdrop, float width) {
    auto* outline = label->gameObject()->AddComponent<engine::TextOutline>();
    outline->backdrop = backdrop;
    outline->width = width;
}

RectTransform* Bar(const char* name, Transform* parent, float y, float thickness) {
    RectTransform* rt = NewUI(name, parent);
    rt->anchorMin = {0, 0.5f};
    rt->anchorMax = {1, 0.5f};
    rt->anchoredPosition = {0, y};
    rt->sizeDelta = {0, thickness};
    return rt;
}
}  // namespace

void PullStepScaler::Apply() {
    if (game && canvas) game->SingleMove = canvasUnitsPerPull * canvas->scaleFactor();
}

namespace {
// What the boot does before the game scene: the services start, then the configuration. An error
// that escapes is logged as unhandled when the chain ends.
Task<> RunServicesStartUp(Ref<NuvelServicesManager> manager) {
    if (!manager) co_return;
    co_await manager->InitializeNuvelServices();
    if (!manager) co_return;
    co_await manager->InitRemoteConfig();
}
}  // namespace

GameObject* BuildRemoteConfig() {
    // The boot keeps one for the whole run. Started directly (--scene Game, a developer path) the
    // scene brings one at the defaults and, when the game has its cloud, runs the boot's two
    // start-up operations itself.
    if (NuvelServicesManager::Instance()) return nullptr;
    GameObject* go = GameObject::Create("NuvelServicesManager");
    auto* manager = go->AddComponent<NuvelServicesManager>();
    if (platform::cloud::CloudServices::IsConfigured()) RunServicesStartUp(manager);
    return go;
}

GameObject* BuildConnectivity() {
    // The scene's own checker, so whatever asks here while offline gets the dialog over this scene.
    GameObject* go = GameObject::Create("ConnectivityChecker");
    go->AddComponent<ConnectivityChecker>()->lostConnectivityDialogTemplate = NoInternetDialogTemplate();
    return go;
}

GameObject* BuildDeepLinks() {
    // Kept across scene loads; a copy built by a later load removes itself as it wakes.
    GameObject* go = GameObject::Create("DeepLinkManager");
    go->AddComponent<DontDestroy>();
    go->AddComponent<DeepLinkManager>();
    return go;
}

GameObject* BuildPopupService() {
    GameObject* go = GameObject::Create("PopupManager");
    AddPopupService(go);
    return go;
}

GameObject* BuildServices() {
    if (FirebaseManager::Instance()) return nullptr;
    GameObject* go = GameObject::Create("FirebaseManager");
    auto* firebase = go->AddComponent<FirebaseManager>();
    // Without the boot the scene starts the SDK itself, on the main thread's next turn as the boot does.
    Ref<FirebaseManager> started(firebase);
    engine::MainThreadQueue::Post([started] {
        if (started) started->InitializeFirebase();
    });
    return go;
}

GameObject* BuildStorePrompts() {
    // The review card follows finished matches here. The store's update check is the boot's, once a
    // run; started directly (--scene Game) the scene checks as it starts instead.
    GameObject* go = GameObject::Create("StorePrompts");
    go->AddComponent<HandleAppReview>();
    if (!HandleAppUpdates::Instance()) go->AddComponent<HandleAppUpdates>();
    return go;
}

GameObject* BuildNetwork() {
    // The networked-object layer lives for the whole run, like the boot's services.
    if (platform::net::NetworkManager::Singleton()) return nullptr;
    GameObject* go = GameObject::Create("NetworkManager");
    go->AddComponent<platform::net::NetworkManager>();
    DontDestroyOnLoad(go);
    return go;
}

namespace {
// The developer path of a game scene started directly (--scene Game): no boot asked for consent, so
// the SDK starts here with whatever answer is stored, serving from the cloud client's services.
class DirectAdsStart : public Component {
public:
    void Start() override {
        AdsManager* ads = GetComponent<AdsManager>();
        if (!ads || platform::HouseAds::isStarted()) return;
        AdsManager::ConnectSupply(platform::cloud::CloudServices::Address());
        ads->StartWithStoredConsent();
    }
};
}  // namespace

GameObject* BuildAds() {
    if (AdsManager::Instance()) return nullptr;
    GameObject* go = GameObject::Create("AdsManager");
    DontDestroyOnLoad(go);
    go->AddComponent<AdsManager>();
    go->AddComponent<DirectAdsStart>();
    return go;
}

GameObject* BuildMatchManager() {
    GameObject* go = GameObject::Create("GameManager");
    go->AddComponent<NuvelNetworkManager>();
    go->AddComponent<platform::net::NetworkObject>()->sceneObjectId = GameManager::kSceneObjectId;
    auto* gm = go->AddComponent<GameManager>();
    // Both halves of an online match, made on the host and copied to the other phone.
    auto half = [](const char* name, PlayerSide side) {
        return Prefab(name, [name, side](Transform* parent) {
            Player* player = BuildPlayer(parent, name, side);
            player->moveDeltaFollowsGame = true;
            player->gameObject()->AddComponent<platform::net::NetworkObject>();
            return player->gameObject();
        });
    };
    gm->PlayerTemplate_You = half("PlayerTemplate_You", PlayerSide::You);
    gm->PlayerTemplate_Opponent = half("PlayerTemplate_Opponent", PlayerSide::Opponent);
    go->AddComponent<DeveloperNetStart>();
    return go;
}

void ThemePaint::Apply() {
    const ThemeVariantObject* theme = nullptr;
    if (Game* game = Game::Instance(); game && game->loadedThemeObject) {
        theme = game->loadedThemeObject.get();
    } else {
        if (!fallback_) fallback_ = Customize::GetDefaultThemeObject();
        theme = fallback_.get();
    }
    // Parsed again only when the colour changes: a bad colour text warns once, not every frame.
    if (!theme || (theme == painted_ && theme->ColorText(place) == paintedText_)) return;
    painted_ = theme;
    paintedText_ = theme->ColorText(place);
    const Color color = theme->GetColor(place);
    for (auto* graphic : gameObject()->GetComponents<engine::Graphic>()) graphic->color = color;
}

void SaveKeysBinder::Awake() {
    if (SaveHelper::_manager != SaveManager::Instance()) SaveHelper::Init(Application::version());
}

GameObject* BuildSaveStore() {
    // The boot scene binds the store for the whole run; loaded on its own (tests, a direct start),
    // the game scene brings its own so the music and sound switches and the theme still persist.
    if (SaveManager::Instance() && SaveHelper::_manager == SaveManager::Instance()) return nullptr;
    LanguageChoice::ApplyKept();  // the boot's first act, when there is one
    GameObject* go = GameObject::Create("SaveManager");
    if (!SaveManager::Instance()) go->AddComponent<SaveManager>();
    go->AddComponent<SaveKeysBinder>();
    return go;
}

GameObject* BuildAudioManager() {
    GameObject* go = GameObject::Create("AudioManager");
    // The music source: the manager takes the source on its own object when it starts.
    auto* music = go->AddComponent<AudioSource>();
    music->loop = true;
    music->playOnAwake = false;
    GameObject* sfxObject = GameObject::Create("SFX", go->transform());
    auto* sfx = sfxObject->AddComponent<AudioSource>();
    sfx->loop = false;
    sfx->playOnAwake = false;
    auto* am = go->AddComponent<AudioManager>();
    am->menuAudio = Sounds::MenuLoop();
    am->gameAudio = Sounds::MatchLoop();
    am->beep = Sounds::Beep();
    am->sfxAudio = sfx;
    return go;
}

ButtonSounds* AddButtonSounds(GameObject* button) {
    if (!button) return nullptr;
    // The source first: ButtonSounds takes it when it wakes, which may be right now.
    auto* source = button->GetComponent<AudioSource>();
    if (!source) source = button->AddComponent<AudioSource>();
    source->loop = false;
    source->playOnAwake = false;
    auto* sounds = button->GetComponent<ButtonSounds>();
    if (!sounds) sounds = button->AddComponent<ButtonSounds>();
    sounds->pressedSound = Sounds::ButtonClick();
    // Phones have no hover; a click-like tick on every mouse pass would only be noise on a desktop.
    sounds->rolloverSound = nullptr;
    sounds->audioSource = source;
    return sounds;
}

Parts BuildCanvas() {
    Parts parts;
    GameObject* canvasObject = GameObject::CreateUI("Canvas");
    parts.canvas = canvasObject->AddComponent<Canvas>();
    // A portrait game: whatever the window's shape, the whole 1080x1920 layout stays on screen.
    parts.canvas->scaleMode = Canvas::ScaleMode::Expand;
    RectTransform* gameRect = NewUI("Game", canvasObject->transform());
    gameRect->Stretch();
    parts.game = gameRect->gameObject()->AddComponent<Game>();
    auto* scaler = canvasObject->AddComponent<PullStepScaler>();
    scaler->game = parts.game;
    scaler->canvas = parts.canvas;
    return parts;
}

void BuildBackground(Parts& parts) {
    RectTransform* rt = NewUI("bg", parts.canvas->transform());
    rt->Stretch();
    rt->SetAsFirstSibling();  // behind everything
    auto* img = rt->gameObject()->AddComponent<engine::RawImage>();
    img->color = parts.game->loadedThemeObject->GetColor(ThemeColor::Background);
    img->raycastTarget = false;
    parts.game->bg = img;
}

Player* BuildPlayer(Transform* players, const char* name, PlayerSide side) {
    // The half's rectangle reaches from the Divider out towards its own edge; its figure stands on
    // the Divider, hands on the rope. Player A's figure is Player B's mirrored across the rope.
    const float out = side == PlayerSide::Opponent ? 1.0f : -1.0f;
    RectTransform* rt = NewUI(name, players);
    rt->sizeDelta = {1080, 1500};
    auto* player = rt->gameObject()->AddComponent<Player>();
    player->playerSide = side;
    player->RemotePullEvent = {[](Player* sender, float delta) {
        if (Game* game = Game::Instance()) game->MoveDividerForRemotePull(sender, delta);
    }};

    RectTransform* figure = NewUI("Figure", rt);
    figure->anchorMin = figure->anchorMax = {0.5f, side == PlayerSide::Opponent ? 0.0f : 1.0f};
    figure->sizeDelta = {0, 0};
    figure->SetLocalScale({0.8f, 0.8f, 1});  // clear of the border lines at the start
    RectTransform* body = Shape("Body", figure, {0, out * 165}, {170, 230},
                                engine::ImageShape::RoundedRectangle, Color::White(), 64);
    player->body = body->gameObject()->GetComponent<engine::Image>();
    Shape("Head", figure, {0, out * 345}, {130, 130}, engine::ImageShape::Circle, kSkin);
    Shape("EyeL", figure, {-26, out * 325}, {18, 18}, engine::ImageShape::Circle, kInk);
    Shape("EyeR", figure, {26, out * 325}, {18, 18}, engine::ImageShape::Circle, kInk);
    Shape("ArmL", figure, {-62, out * 62}, {34, 110}, engine::ImageShape::RoundedRectangle, kSkin, 17);
    Shape("ArmR", figure, {62, out * 62}, {34, 110}, engine::ImageShape::RoundedRectangle, kSkin, 17);
    Shape("HandL", figure, {-62, out * 10}, {48, 48}, engine::ImageShape::Circle, kSkin);
    Shape("HandR", figure, {62, out * 10}, {48, 48}, engine::ImageShape::Circle, kSkin);

    // Bursts around the hands on a pull; hidden until one is drawn.
    const Vector2 spots[] = {{-150, 40}, {150, 70}, {0, 120}};
    const float sizes[] = {130, 170, 110};
    for (int i = 0; i < 3; ++i) {
        std::string splashName = "Splash" + std::to_string(i + 1);
        RectTransform* s = Shape(splashName.c_str(), figure, {spots[i].x, out * spots[i].y},
                                 {sizes[i], sizes[i]}, engine::ImageShape::Ring, kSplash);
        s->gameObject()->GetComponent<engine::Image>()->ringThickness = 12;
        s->gameObject()->SetActive(false);
        player->splashes.push_back(s->gameObject());
    }
    player->pullAudios = Sounds::Pulls();
    player->SetSide(side);  // placed on the Divider from the start, as a match would place it
    return player;
}

void BuildBoard(Parts& parts) {
    Transform* board = parts.game->transform();
    RectTransform* a = Bar("PlayerABorder", board, kBorderDistance, kBorderThickness);
    AddImage(a, engine::ImageShape::Rectangle, kBorder);
    RectTransform* b = Bar("PlayerBBorder", board, -kBorderDistance, kBorderThickness);
    AddImage(b, engine::ImageShape::Rectangle, kBorder);

    RectTransform* divider = Bar("Divider", board, 0, kDividerThickness);
    AddImage(divider, engine::ImageShape::RoundedRectangle, kRope, kDividerThickness / 2);
    RectTransform* players = NewUI("Players", divider);
    players->sizeDelta = {1080, 0};

    parts.game->PlayerABorder = a;
    parts.game->PlayerBBorder = b;
    parts.game->Divider = divider;
    parts.game->playerA = BuildPlayer(players, "PlayerA", PlayerSide::Opponent);
    parts.game->playerB = BuildPlayer(players, "PlayerB", PlayerSide::You);
    // The menu opens on the bare background; a match shows the lines and the Divider.
    for (RectTransform* piece : {a, b, divider}) piece->gameObject()->SetActive(false);
}

void BuildCounter(Parts& parts) {
    RectTransform* rt = NewUI("Counter", parts.canvas->transform());
    rt->Stretch();
    auto* counter = rt->gameObject()->AddComponent<Counter>();
    RectTransform* labelRect = NewUI("CounterText", rt);
    labelRect->sizeDelta = {900, 520};
    auto* label = labelRect->gameObject()->AddComponent<engine::Text>();
    label->fontSize = 320;
    label->fontStyle = engine::FontStyle::Bold;
    label->color = Color::White();
    label->raycastTarget = false;
    label->wrap = false;
    Rim(label, parts.game->bg.get(), 12);

    // Every step pops in: big, then settling to its size within a fifth of a second.
    auto pop = std::make_shared<engine::AnimationClip>();
    pop->name = "CounterAnim";
    pop->length = 1.0f;
    pop->loop = true;
    pop->sample = [](GameObject& target, float t) {
        float s = 1.0f + 0.6f * std::exp(-t * 18.0f);
        target.transform()->SetLocalScale({s, s, 1});
    };
    labelRect->gameObject()->AddComponent<engine::Animator>()->AddState("CounterAnim", pop);

    counter->counterText = label;
    parts.game->counter = counter;
}

void BuildBotLabel(Parts& parts) {
    RectTransform* rt = NewUI("BotText", parts.canvas->transform());
    rt->anchorMin = rt->anchorMax = {0.5f, 1};
    rt->anchoredPosition = {0, -90};
    rt->sizeDelta = {400, 110};
    auto* label = rt->gameObject()->AddComponent<engine::Text>();
    label->text = "BOT";
    label->fontSize = 84;
    label->fontStyle = engine::FontStyle::Bold;
    label->color = Color::White();
    label->raycastTarget = false;
    Rim(label, parts.game->bg.get(), 5);
    parts.game->botText = rt;
}

void Build() {
    BuildSaveStore();
    BuildRemoteConfig();
    BuildServices();
    BuildStorePrompts();
    BuildNetwork();
    BuildAds();
    GameObject* matchManager = BuildMatchManager();
    BuildAudioManager();
    BuildPopupService();
    BuildConnectivity();
    Parts parts = BuildCanvas();
    BuildBackground(parts);
    BuildBoard(parts);
    BuildCounter(parts);
    BuildBotLabel(parts);
    BuildCustomize(parts);
    BuildOnlineVS(parts);
    BuildMenu(parts);  // over the board; popups open above it, last under the canvas
    BuildNotificationManager();
    BuildDeepLinks();
    if (matchManager) {
        GameManager* gm = matchManager->GetComponent<GameManager>();
        gm->Divider = parts.game->Divider.get();
        // The host's view: its own player pulls towards the bottom line.
        gm->PlayerABorder = parts.game->PlayerBBorder.get();
        gm->PlayerBBorder = parts.game->PlayerABorder.get();
        gm->readyButton = parts.readyButton;
    }
}

}  // namespace tallowen::GameScene
