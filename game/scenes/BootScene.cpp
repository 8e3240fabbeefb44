/*
 * Puts the run-long services in place first, then draws the loading screen and hands its parts to
 * the components that work it. Keep makes a service only when none lives yet, so coming back to
 * this scene adds no second one. The popup service, the connectivity checker and the canvas are
 * made anew on every build. The Boot component comes last, when the transition it is given already
 * exists.
 */
#include "game/scenes/BootScene.h"

#include "engine/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/duel/Boot.h"
#include "game/duel/SetTitle.h"
#include "game/framework/LanguageChoice.h"
#include "game/framework/LoadingBarManager.h"
#include "game/framework/SaveManager.h"
#include "game/framework/VersionData.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/PopupTemplates.h"
#include "game/services/AdsManager.h"
#include "game/services/ConnectivityChecker.h"
#include "game/services/FirebaseManager.h"
#include "game/services/HandleAppUpdates.h"
#include "game/services/NuvelServicesManager.h"

namespace tallowen::BootScene {

namespace {
const Color kBackground{0.11f, 0.12f, 0.17f, 1};
const Color kTrack{1, 1, 1, 0.16f};
const Color kFill{0.36f, 0.62f, 1.0f, 1};
const Color kLight{0.95f, 0.95f, 0.97f, 1};
const Color kDim{0.70f, 0.72f, 0.80f, 1};

// A service kept for the whole run, unless one lives on already.
template <class T>
void Keep(const char* name) {
    // The game scene makes the same test, so BuildRemoteConfig, BuildServices and BuildAds add
    // nothing when a kept service came through from here.
    if (T::Instance()) return;
    GameObject* go = GameObject::Create(name);
    go->AddComponent<T>();
    DontDestroyOnLoad(go);
}

RectTransform* UI(const char* name, Transform* parent, Vector2 pos, Vector2 size) {
    RectTransform* rt = GameObject::CreateUI(name, parent)->rectTransform();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

// Sets no text: SetTitle, LoadingBarManager and VersionData are attached for the title, the step
// and the version. A label takes no pointer input, so it never blocks what lies under it.
engine::Text* Label(const char* name, Transform* parent, Vector2 pos, Vector2 size, float fontSize,
                    Color color, FontStyle style = FontStyle::Normal) {
    auto* text = UI(name, parent, pos, size)->gameObject()->AddComponent<engine::Text>();
    text->fontSize = fontSize;
    text->color = color;
    text->fontStyle = style;
    text->raycastTarget = false;
    return text;
}
}  // namespace

void Build() {
    // Before anything shows a text: even the no-internet dialog speaks the player's language.
    LanguageChoice::ApplyKept();
    Keep<SaveManager>("SaveManager");
    Keep<FirebaseManager>("FirebaseManager");
    Keep<NuvelServicesManager>("NuvelServicesManager");
    // Made without DirectAdsStart, which BuildAds adds for a scene started directly, so this line
    // does not start the SDK with the stored consent.
    Keep<AdsManager>("AdsManager");
    // The store's own update check runs once a run, as the boot starts; its full-screen page stays
    // over whatever scene is shown until the player leaves it.
    Keep<HandleAppUpdates>("HandleAppUpdates");
    GameObject* popups = GameObject::Create("PopupManager");
    AddPopupService(popups);
    // Not passed through Keep: the game scene builds its own checker, so that the dialog opens
    // over that scene.
    GameObject* checkerObject = GameObject::Create("ConnectivityChecker");
    checkerObject->AddComponent<ConnectivityChecker>()->lostConnectivityDialogTemplate =
        NoInternetDialogTemplate();

    GameObject* canvasObject = GameObject::CreateUI("Canvas");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->scaleMode = Canvas::ScaleMode::Expand;
    Transform* c = canvasObject->transform();
    RectTransform* bg = UI("bg", c, {0, 0}, {0, 0});
    bg->Stretch();
    auto* bgImage = bg->gameObject()->AddComponent<engine::Image>();
    bgImage->color = kBackground;
    bgImage->raycastTarget = false;

    engine::Text* title = Label("Title", c, {0, 260}, {1000, 220}, 150, kLight, FontStyle::Bold);
    auto* setTitle = title->gameObject()->AddComponent<SetTitle>();
    setTitle->title = "Tallowen";
    setTitle->titleText = title;

    // Below where the boot's popups reach, so a question or a message never sits on the bar.
    RectTransform* bar = UI("LoadingBar", c, {0, -560}, {760, 36});
    auto* track = bar->gameObject()->AddComponent<engine::Image>();
    track->shape = engine::ImageShape::RoundedRectangle;
    // Half the bar's height of 36, which makes the ends full half circles; the fill uses the same
    // radius to match the track.
    track->cornerRadius = 18;
    track->color = kTrack;
    track->raycastTarget = false;
    RectTransform* fillRect = UI("Fill", bar, {0, 0}, {0, 0});
    fillRect->Stretch();
    auto* fill = fillRect->gameObject()->AddComponent<engine::Image>();
    fill->shape = engine::ImageShape::RoundedRectangle;
    fill->cornerRadius = 18;
    fill->color = kFill;
    // The fill covers the whole track and is cut by fillAmount, not resized: at 0.25 it shows 190
    // of the 760 units. It starts at 0, so the bar is empty until progress is set.
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->fillAmount = 0;
    fill->raycastTarget = false;
    engine::Text* step = Label("Step", c, {0, -640}, {900, 80}, 44, kDim);
    auto* loading = bar->gameObject()->AddComponent<LoadingBarManager>();
    loading->progressBar = fill;
    loading->progressText = step;

    engine::Text* version = Label("Version", c, {0, -880}, {600, 60}, 34, kDim);
    version->gameObject()->AddComponent<VersionData>();

    RectTransform* bootRect = UI("Boot", c, {0, 0}, {0, 0});
    bootRect->Stretch();
    auto* transition = bootRect->gameObject()->AddComponent<platform::ScreenTransition>();
    transition->sceneName = GameScene::kSceneName;
    transition->color = kBackground;
    auto* boot = bootRect->gameObject()->AddComponent<Boot>();
    boot->transition = transition;
    boot->updatePopupTemplate = UpdatePopupTemplate();
    boot->failedPopupTemplate = BootFailedTemplate();
}

}  // namespace tallowen::BootScene
