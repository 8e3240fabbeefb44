/*
 * Builds the game's popups in code from shared pieces (panel, label, button, switch row), laid out
 * at fixed offsets in canvas units. The builders shape and name the objects but give most buttons
 * no action of their own, so child names count: two builders here look up a button by name to add
 * to it. A table ties each popup type to an object name and a builder, and AddPopupService passes
 * that table as prefabs to a new PopupManager. Three further templates have no popup type and are
 * handed out directly as prefabs in the same look.
 */
#include "game/scenes/PopupTemplates.h"

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/kit/KitButton.h"
#include "engine/ui/kit/Popup.h"
#include "engine/ui/kit/Switch.h"
#include "game/framework/PopupManager.h"
#include "game/scenes/GameScene.h"
#include "game/services/ShareScreenshot.h"

namespace tallowen {

namespace {
// Canvas units: the canvas scales 1080x1920 to the window, so halve these for a 540x960 window.
constexpr float kPanelWidth = 920;
constexpr float kWidePanelWidth = 1000;
constexpr float kNarrowPanelWidth = 720;
// Content width: it leaves 50 units on each side of the standard 920 panel and 90 on the wide one.
// It does not fit the 720 panel, so the advert-waiting box works out its own label width.
constexpr float kInner = 820;
constexpr float kTitleSize = 64;
constexpr float kBodySize = 44;
constexpr float kButtonHeight = 140;
constexpr Color kPanel{0.98f, 0.97f, 0.95f, 1};
constexpr Color kInk{0.12f, 0.13f, 0.18f, 1};
constexpr Color kMuted{0.33f, 0.35f, 0.42f, 1};
constexpr Color kPrimary{0.22f, 0.45f, 0.93f, 1};
constexpr Color kSecondary{0.86f, 0.87f, 0.91f, 1};

// The position is relative to the object's anchors. Callers that move the anchors do so afterwards
// on the returned transform, so their offset then counts from the new anchor, as with the close
// cross in the panel's corner.
RectTransform* Place(GameObject* go, Vector2 position, Vector2 size) {
    auto* rt = go->rectTransform();
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return rt;
}

// Adds a new Image on each call, so call it once per object. It leaves raycastTarget as it is:
// purely decorative shapes need it switched off by the caller, or they would take taps meant for
// the button or slider beneath them.
Image* Shape(GameObject* go, Color color, ImageShape shape = ImageShape::Rectangle, float radius = 0) {
    auto* img = go->AddComponent<Image>();
    img->color = color;
    img->shape = shape;
    img->cornerRadius = radius;
    return img;
}

// The popup's root: a rounded panel in the middle of the canvas. Popups that open over another one
// are never exactly as wide as it: two panels flush at the sides let the lower one's edges show as
// slivers beside the upper one's rounded corners. So the how-to-play popup, which the welcome opens
// over, is wider than the rest, and the advert-waiting box, which opens over whatever is up, narrower.
GameObject* Panel(Transform* parent, const char* name, float height, float width = kPanelWidth) {
    // The name given here repeats the one given to the Prefab for the same popup, so change both
    // together.
    GameObject* root = GameObject::CreateUI(name, parent);
    Place(root, {0, 0}, {width, height});
    Shape(root, kPanel, ImageShape::RoundedRectangle, 44);
    root->AddComponent<Popup>();
    return root;
}

// Returns the Text so that callers can go on to set its alignment or write a literal string into
// it.
Text* Label(Transform* parent, const char* name, const std::string& key, Vector2 position, Vector2 size,
            float fontSize = kBodySize, Color color = kMuted, FontStyle style = FontStyle::Normal) {
    GameObject* go = GameObject::CreateUI(name, parent);
    Place(go, position, size);
    auto* text = go->AddComponent<Text>();
    text->fontSize = fontSize;
    text->color = color;
    text->fontStyle = style;
    // Labels often lie on top of something that takes taps. A title box reaches x = 410 while the
    // close cross starts at 460 - 28 - 96 = 336, so a title that caught taps would cover most of
    // the cross.
    text->raycastTarget = false;
    // Without a key there is no LocalizedText, so the text stays whatever the caller writes to it.
    // With a key, the wording belongs to LocalizedText and should be changed through the key.
    if (!key.empty()) go->AddComponent<LocalizedText>()->SetKey(key);
    return text;
}

Text* Title(Transform* parent, const std::string& key, float y) {
    // Tall enough for a title that wraps onto a second line in a longer language.
    return Label(parent, "Title", key, {0, y}, {kInner, 150}, kTitleSize, kInk, FontStyle::Bold);
}

// Kit buttons in popups click with the game's press sound, which obeys the sound switch.
void DecorateKitButton(GameObject* button) {
    GameScene::AddButtonSounds(button);
}

// Gives a button its look, press sound and caption, but no action; a builder that wants one adds a
// component to the returned object, as BuildInfo does with PopupCloser. The primary style marks
// the suggested choice: white text on blue instead of dark text on grey.
GameObject* KitButtonAt(Transform* parent, const char* name, const std::string& key, Vector2 position,
                        Vector2 size, bool primary) {
    GameObject* go = GameObject::CreateUI(name, parent);
    Place(go, position, size);
    Shape(go, primary ? kPrimary : kSecondary, ImageShape::RoundedRectangle, 34);
    go->AddComponent<KitButton>();
    DecorateKitButton(go);
    // The caption's box is the full size of the button, which works because labels let taps
    // through to the button's own image.
    Label(go->transform(), "Text", key, {0, 0}, size, 48, primary ? Color::White() : kInk, FontStyle::Bold);
    return go;
}

// A round "x" in the panel's top-right corner that closes the popup it sits in.
void CloseCross(Transform* panel) {
    GameObject* go = GameObject::CreateUI("CloseButton", panel);
    auto* rt = Place(go, {-28, -28}, {96, 96});
    // Anchor and pivot both move to the top-right corner, so the -28 offsets put the cross's own
    // corner 28 units in from the panel's edges, whatever the panel's size.
    rt->anchorMin = rt->anchorMax = {1, 1};
    rt->pivot = {1, 1};
    Shape(go, kSecondary, ImageShape::Circle);
    go->AddComponent<KitButton>();
    go->AddComponent<PopupCloser>();
    DecorateKitButton(go);
    Label(go->transform(), "Text", "", {0, 0}, {96, 96}, 52, kInk, FontStyle::Bold)->text = "\xE2\x9C\x95";
}

// Two answer buttons side by side: the first on the left.
void AnswerRow(Transform* panel, const char* leftName, const std::string& leftKey, const char* rightName,
               const std::string& rightKey, float y) {
    // Splits the content width into two buttons with a 40-unit gap: w = (820 - 40) / 2 = 390, with
    // centres at -215 and 215. The left one spans -410 to -20 and the right one 20 to 410, flush
    // with the edges of a full-width button.
    float w = (kInner - 40) / 2;
    KitButtonAt(panel, leftName, leftKey, {-(w / 2 + 20), y}, {w, kButtonHeight}, false);
    KitButtonAt(panel, rightName, rightKey, {w / 2 + 20, y}, {w, kButtonHeight}, true);
}

// A labelled on/off switch row inside Content; the switch object carries the Button it listens to.
void SwitchRow(Transform* content, const char* name, const std::string& key, float y) {
    // Kept in a named variable so that the pointer from c_str() stays valid during the call below.
    // "ToggleMusic" gives a label called "ToggleMusicLabel", while the plain name belongs to the
    // switch itself.
    std::string labelName = std::string(name) + "Label";
    // The label spans x from -410 to 150 and the switch from 210 to 390, so a long translation has
    // 560 units before it needs to wrap or shrink.
    Label(content, labelName.c_str(), key, {-130, y}, {560, 110}, kBodySize, kInk)->alignment =
        TextAnchor::MiddleLeft;
    GameObject* go = GameObject::CreateUI(name, content);
    Place(go, {300, y}, {180, 90});
    // A radius of 45 is half the 90-unit height, which makes the track a pill whose ends match the
    // round knob.
    auto* track = Shape(go, kSecondary, ImageShape::RoundedRectangle, 45);
    go->AddComponent<Button>();
    GameObject* knob = GameObject::CreateUI("Handle", go->transform());
    Place(knob, {0, 0}, {90, 90});
    // The knob lets taps through, so pressing it counts as pressing the track, which holds the
    // Button.
    Shape(knob, Color::White(), ImageShape::Circle)->raycastTarget = false;
    auto* sw = go->AddComponent<Switch>();
    sw->handle = knob->rectTransform();
    sw->background = track;
    // This is just the template's starting state; whoever opens the popup has to set the switch to
    // the stored setting.
    sw->isOn = true;
}

// ---- The templates, one per popup type

GameObject* BuildAdsConsent(Transform* parent) {
    // No close cross and no PopupCloser here: the template offers the two answers and no control
    // for leaving without choosing.
    GameObject* p = Panel(parent, "AdsConsentPopup", 900);
    Transform* t = p->transform();
    Title(t, "Popup.Consent.Title", 330);
    Label(t, "Message", "Popup.Consent.Message", {0, 140}, {kInner, 220});
    KitButtonAt(t, "Personalized", "Popup.Consent.Personalized", {0, -100}, {kInner, kButtonHeight}, true);
    KitButtonAt(t, "Random", "Popup.Consent.Random", {0, -280}, {kInner, kButtonHeight}, false);
    return p;
}

GameObject* BuildInfo(Transform* parent) {
    GameObject* p = Panel(parent, "InfoPopup", 820);
    Transform* t = p->transform();
    CloseCross(t);
    Title(t, "Popup.Info.Title", 290);
    Label(t, "Message", "Popup.Info.Message", {0, 50}, {kInner, 320});
    GameObject* ok = KitButtonAt(t, "OkButton", "Common.Close", {0, -270}, {500, kButtonHeight}, true);
    // Closes the popup in the same way as the cross, so this button needs no handler of its own.
    ok->AddComponent<PopupCloser>();
    return p;
}

GameObject* BuildResult(Transform* parent) {
    GameObject* p = Panel(parent, "ResultPopup", 900);
    Transform* t = p->transform();
    Title(t, "Popup.Result.Title", 340);
    GameObject* ring = GameObject::CreateUI("IconRing", t);
    Place(ring, {0, 80}, {280, 280});
    auto* ringImg = Shape(ring, kInk, ImageShape::Ring);
    // The icon shares the ring's centre and is 50 units smaller across, 25 on each side. Even with
    // the whole 12-unit band drawn inwards, 13 units of panel show between them; keep this in mind
    // when resizing either one.
    ringImg->ringThickness = 12;
    ringImg->raycastTarget = false;
    GameObject* icon = GameObject::CreateUI("PlayerIcon", t);
    Place(icon, {0, 80}, {230, 230});
    Shape(icon, Color::White(), ImageShape::Circle)->raycastTarget = false;
    AnswerRow(t, "Menu", "Popup.Result.Menu", "Retry", "Popup.Result.Retry", -300);
    return p;
}

GameObject* BuildAdsWaiting(Transform* parent) {
    // A box without buttons or a closer: whatever opens it also has to take it down. It uses the
    // narrow width because it can open over any other popup.
    GameObject* p = Panel(parent, "AdsWaitingPopup", 520, kNarrowPanelWidth);
    Transform* t = p->transform();
    GameObject* spinner = GameObject::CreateUI("Spinner", t);
    Place(spinner, {0, 70}, {150, 150});
    auto* ring = Shape(spinner, kPrimary, ImageShape::Ring);
    ring->ringThickness = 16;
    ring->raycastTarget = false;
    // 720 - 80 = 640 keeps a margin of 40 units on both sides of the narrow panel.
    Label(t, "Message", "Popup.AdsWaiting.Message", {0, -130}, {kNarrowPanelWidth - 80, 120}, kBodySize,
          kInk);
    return p;
}

GameObject* BuildSettings(Transform* parent) {
    GameObject* p = Panel(parent, "SettingsPopup", 1080);
    Transform* t = p->transform();
    CloseCross(t);
    Title(t, "Popup.Settings.Title", 430);
    GameObject* content = GameObject::CreateUI("Content", t);
    // Rows are placed relative to Content, whose centre lies 40 below the panel's, so a row at 370
    // here is at 330 on the panel. The switches sit 150 apart; a new row means moving the language
    // label and dropdown down and probably making the panel taller.
    Place(content, {0, -40}, {kInner, 1000});
    Transform* c = content->transform();
    SwitchRow(c, "ToggleMusic", "Settings.Music", 370);
    SwitchRow(c, "ToggleSound", "Settings.Sound", 220);
    SwitchRow(c, "ToggleNotifications", "Settings.Notifications", 70);
    SwitchRow(c, "ToggleTargetedAds", "Settings.TargetedAds", -80);
    Label(c, "LanguageLabel", "Settings.Language", {0, -220}, {kInner, 80}, kBodySize, kInk)->alignment =
        TextAnchor::MiddleLeft;
    GameObject* drop = GameObject::CreateUI("DropdownLocalization", c);
    Place(drop, {0, -340}, {kInner, 120});
    Shape(drop, kSecondary, ImageShape::RoundedRectangle, 24);
    auto* dropdown = drop->AddComponent<Dropdown>();
    // The dropdown is given this label as the one that shows its current choice. The width stops
    // 30 units short of the box at each side.
    dropdown->captionText =
        Label(drop->transform(), "Label", "", {0, 0}, {kInner - 60, 120}, kBodySize, kInk);
    Label(drop->transform(), "Arrow", "", {kInner / 2 - 50, 0}, {60, 120}, kBodySize, kInk)->text =
        "\xE2\x96\xBE";
    return p;
}

GameObject* BuildDifficulty(Transform* parent) {
    GameObject* p = Panel(parent, "DifficultyPopup", 820);
    Transform* t = p->transform();
    CloseCross(t);
    Title(t, "Popup.Difficulty.Title", 300);
    // Starts on the middle difficulty to agree with the slider's initial value of 1 below; change
    // the two together.
    Label(t, "Text", "Difficulty.Normal", {0, 170}, {kInner, 100}, 56, kPrimary, FontStyle::Bold);
    GameObject* go = GameObject::CreateUI("Slider", t);
    Place(go, {0, 10}, {700, 90});
    auto* slider = go->AddComponent<Slider>();
    // Whole numbers from 0 to 2 give exactly three positions, in the same order as the stops
    // array: 0 easy, 1 normal, 2 hard. Another difficulty needs a new maximum, another stop and
    // new label spacing.
    slider->minValue = 0;
    slider->maxValue = 2;
    slider->wholeNumbers = true;
    slider->SetValueWithoutNotify(1);
    // The part a finger can hit: 140 units tall (47 points on a phone whose 1080-unit width is 360
    // points), and 60 units past each end of the track, so a tap just beside an end still picks it.
    GameObject* hit = GameObject::CreateUI("HitArea", go->transform());
    Place(hit, {0, 0}, {820, 140});
    // A clear image is still an image that can take taps, so this widens the touch area without
    // being seen.
    Shape(hit, Color::Clear());
    GameObject* track = GameObject::CreateUI("Background", go->transform());
    Place(track, {0, 0}, {700, 24});
    Shape(track, kSecondary, ImageShape::RoundedRectangle, 12);
    GameObject* area = GameObject::CreateUI("Handle Slide Area", go->transform());
    area->rectTransform()->Stretch();
    GameObject* fill = GameObject::CreateUI("Fill", area->transform());
    // The fill starts with no width and is handed to the slider as its fillRect; its 24-unit
    // height matches the track behind it.
    Place(fill, {0, 0}, {0, 24});
    Shape(fill, kPrimary, ImageShape::RoundedRectangle, 12)->raycastTarget = false;
    slider->fillRect = fill->rectTransform();
    GameObject* knob = GameObject::CreateUI("Handle", area->transform());
    Place(knob, {0, 0}, {90, 90});
    Shape(knob, kPrimary, ImageShape::Circle);
    slider->SetHandle(knob->rectTransform());
    // The three stops under the track.
    const char* stops[] = {"Difficulty.Easy", "Difficulty.Normal", "Difficulty.Hard"};
    // The stops are children of the panel, but the slider is centred on it too, so x = -350, 0 and
    // 350 fall on the left end, middle and right end of the 700-unit track. The temporary name
    // string lives until the whole Label call is over, so its c_str() is valid there.
    for (int i = 0; i < 3; ++i)
        Label(t, (std::string("Stop") + std::to_string(i)).c_str(), stops[i], {-350.0f + 350.0f * i, -80},
              {300, 70}, 38);
    KitButtonAt(t, "Play", "Popup.Difficulty.Play", {0, -280}, {500, kButtonHeight}, true);
    return p;
}

// A question with a message and "NoButton" / "YesButton" answers. `height` sizes the panel; the
// title, message and answers sit at fixed distances from its edges.
GameObject* Question(Transform* parent, const char* name, float height, const std::string& titleKey,
                     const std::string& messageKey, const std::string& noKey, const std::string& yesKey) {
    GameObject* p = Panel(parent, name, height);
    Transform* t = p->transform();
    // A height of 760 gives top = 380: the title is at 250, the message is 220 tall and the
    // answers are at -230. Title and message stay 5 units apart, message and answers 110, and 80
    // units remain below the buttons at any height. The height must be above 540, or the message
    // box has no room left.
    float top = height / 2, messageHeight = height - 540;
    Title(t, titleKey, top - 130);
    Label(t, "Message", messageKey, {0, 60}, {kInner, messageHeight});
    AnswerRow(t, "NoButton", noKey, "YesButton", yesKey, -(top - 150));
    return p;
}

GameObject* BuildQuit(Transform* parent) {
    return Question(parent, "QuitPopup", 700, "Popup.Quit.Title", "Popup.Quit.Message", "Common.No",
                    "Common.Yes");
}

GameObject* BuildNotificationInfo(Transform* parent) {
    return Question(parent, "NotificationPopup", 760, "Popup.Notification.Title",
                    "Popup.Notification.Message", "Common.No", "Common.Yes");
}

GameObject* BuildWelcome(Transform* parent) {
    GameObject* p = Panel(parent, "WelcomePopup", 720);
    Transform* t = p->transform();
    Title(t, "Popup.Welcome.Title", 230);
    // The two players' colours side by side, A on the left as on the menu's rope.
    for (int i = 0; i < 2; ++i) {
        // The dots are white until painted: ThemePaint is told which player's place in the theme
        // to use, so no player colour is fixed here.
        GameObject* dot = GameObject::CreateUI(i == 0 ? "PlayerA" : "PlayerB", t);
        Place(dot, {i == 0 ? -90.0f : 90.0f, 90}, {120, 120});
        Shape(dot, Color::White(), ImageShape::Circle)->raycastTarget = false;
        dot->AddComponent<GameScene::ThemePaint>()->place =
            i == 0 ? ThemeColor::PlayerA : ThemeColor::PlayerB;
    }
    Label(t, "Message", "Popup.Welcome.Message", {0, -60}, {kInner, 140});
    KitButtonAt(t, "OkButton", "Common.Ok", {0, -240}, {500, kButtonHeight}, true);
    return p;
}

GameObject* BuildCustomizationPending(Transform* parent) {
    GameObject* p = Question(parent, "CustomizationPendingPopup", 760, "Popup.Pending.Title",
                             "Popup.Pending.Message", "Popup.Pending.No", "Popup.Pending.Yes");
    Transform* t = p->transform();
    // "AD" badge on the apply button's corner: applying costs a rewarded advert.
    Transform* yes = t->Find("YesButton");
    GameObject* badge = GameObject::CreateUI("AdIcon", yes);
    auto* rt = Place(badge, {-10, -10}, {92, 56});
    // Fixes the badge to the button's top-right corner, 10 units inside it. It takes no raycasts,
    // so a tap on the badge still presses the button.
    rt->anchorMin = rt->anchorMax = {1, 1};
    rt->pivot = {1, 1};
    Shape(badge, Color(1, 0.8f, 0.2f, 1), ImageShape::RoundedRectangle, 14)->raycastTarget = false;
    Label(badge->transform(), "Text", "", {0, 0}, {92, 56}, 32, kInk, FontStyle::Bold)->text = "AD";
    return p;
}

GameObject* BuildCustomComingSoon(Transform* parent) {
    GameObject* p = Panel(parent, "CustomComingSoonPopup", 700);
    Transform* t = p->transform();
    Title(t, "Popup.ComingSoon.Title", 220);
    Label(t, "Message", "Popup.ComingSoon.Message", {0, 50}, {kInner, 200});
    KitButtonAt(t, "OkButton", "Common.Ok", {0, -210}, {500, kButtonHeight}, true);
    return p;
}

GameObject* BuildHowToPlay(Transform* parent) {
    GameObject* p = Panel(parent, "HowToPlayPopup", 1500, kWidePanelWidth);
    Transform* t = p->transform();
    Title(t, "Popup.HowToPlay.Title", 640);
    // A small board: player A's half on top, B's below as in the match, each in its player's theme
    // colour, the divider between them, a tap in each half and arrows showing which way it pulls.
    GameObject* board = GameObject::CreateUI("Board", t);
    // The panel is 1500 tall and is filled from the top down: title 565 to 715, board -10 to 550,
    // three text blocks down to -475, button -670 to -530. Making one taller means shifting those
    // below it.
    Place(board, {0, 270}, {440, 560});
    Transform* b = board->transform();
    GameObject* top = GameObject::CreateUI("TopHalf", b);
    auto* trt = Place(top, {0, 0}, {0, 0});
    // With zero size and offset, the anchors alone set the area: the upper half of the board, 440
    // by 280. The bottom half does the same with anchors from 0 to 0.5, so both follow the board
    // if it is resized.
    trt->anchorMin = {0, 0.5f};
    trt->anchorMax = {1, 1};
    Shape(top, Color::White())->raycastTarget = false;
    top->AddComponent<GameScene::ThemePaint>()->place = ThemeColor::PlayerA;  // A plays the top half
    GameObject* bottom = GameObject::CreateUI("BottomHalf", b);
    auto* brt = Place(bottom, {0, 0}, {0, 0});
    brt->anchorMin = {0, 0};
    brt->anchorMax = {1, 0.5f};
    Shape(bottom, Color::White())->raycastTarget = false;
    bottom->AddComponent<GameScene::ThemePaint>()->place = ThemeColor::PlayerB;
    GameObject* divider = GameObject::CreateUI("Divider", b);
    // Centred on the seam, so it covers 8 units of each half; it is created after them in order to
    // be drawn on top.
    Place(divider, {0, 0}, {440, 16});
    Shape(divider, Color::White())->raycastTarget = false;
    for (int i = 0; i < 2; ++i) {
        // The two halves mirror each other around the divider: the first pass fills the top half
        // at y = 150, the second the bottom one at -150, each with its ring on the left and its
        // arrow on the right.
        float y = i == 0 ? 150.0f : -150.0f;
        GameObject* tap = GameObject::CreateUI(i == 0 ? "TapTop" : "TapBottom", b);
        Place(tap, {-90, y}, {110, 110});
        auto* ring = Shape(tap, Color::White(), ImageShape::Ring);
        ring->ringThickness = 10;
        ring->raycastTarget = false;
        // Arrow pointing towards the tapping player's own border.
        Label(b, i == 0 ? "ArrowTop" : "ArrowBottom", "", {100, y}, {120, 120}, 90, Color::White(),
              FontStyle::Bold)
            ->text = i == 0 ? "\xE2\x96\xB2" : "\xE2\x96\xBC";
    }
    Label(t, "Halves", "Popup.HowToPlay.Halves", {0, -110}, {kInner, 130});
    Label(t, "Tap", "Popup.HowToPlay.Tap", {0, -260}, {kInner, 150});
    Label(t, "Win", "Popup.HowToPlay.Win", {0, -410}, {kInner, 130}, kBodySize, kInk, FontStyle::Bold);
    KitButtonAt(t, "OkButton", "Popup.HowToPlay.Ok", {0, -600}, {500, kButtonHeight}, true);
    return p;
}

GameObject* BuildOnlineByCode(Transform* parent) {
    GameObject* p = Panel(parent, "OnlineByCodePopup", 1000);
    Transform* t = p->transform();
    CloseCross(t);
    Title(t, "Popup.OnlineCode.Title", 380);
    Label(t, "Message", "Popup.OnlineCode.Message", {0, 230}, {kInner, 140});
    GameObject* field = GameObject::CreateUI("CodeInput", t);
    Place(field, {0, 50}, {kInner, 140});
    Shape(field, Color::White(), ImageShape::RoundedRectangle, 24);
    auto* input = field->AddComponent<InputField>();
    // Longer typed or pasted codes run into this limit, so a longer code format needs it raised.
    input->characterLimit = 32;
    input->textComponent =
        Label(field->transform(), "Text", "", {0, 0}, {kInner - 40, 140}, 60, kInk, FontStyle::Bold);
    AnswerRow(t, "PasteCode", "Popup.OnlineCode.Paste", "SendCode", "Popup.OnlineCode.Send", -130);
    // Looks up the right-hand button that AnswerRow has just made and adds sharing to it. The
    // result is used without a check, so the two names must stay identical.
    t->Find("SendCode")->gameObject()->AddComponent<ShareScreenshot>();
    KitButtonAt(t, "StartGame", "Popup.OnlineCode.Start", {0, -320}, {kInner, kButtonHeight}, true);
    return p;
}

// One row per popup type. The builder is a plain function pointer, which lets the table be
// constexpr and passes straight into a Prefab.
struct Entry {
    PopupType type;
    const char* name;
    GameObject* (*build)(Transform*);
};
constexpr Entry kTemplates[] = {
    {PT_ADSCONSENT, "AdsConsentPopup", BuildAdsConsent},
    {PT_INFO, "InfoPopup", BuildInfo},
    {PT_RESULT, "ResultPopup", BuildResult},
    {PT_ADSWAITING, "AdsWaitingPopup", BuildAdsWaiting},
    {PT_SETTINGS, "SettingsPopup", BuildSettings},
    {PT_DIFFICULTY, "DifficultyPopup", BuildDifficulty},
    {PT_QUIT, "QuitPopup", BuildQuit},
    {PT_NOTIFICATIONINFO, "NotificationPopup", BuildNotificationInfo},
    {PT_WELCOME, "WelcomePopup", BuildWelcome},
    {PT_CUSTOMIZATION_PENDING, "CustomizationPendingPopup", BuildCustomizationPending},
    {PT_CUSTOMIZATION_CUSTOM_COMING_SOON, "CustomComingSoonPopup", BuildCustomComingSoon},
    {PT_HOWTOPLAY, "HowToPlayPopup", BuildHowToPlay},
    {PT_ONLINEBYCODE, "OnlineByCodePopup", BuildOnlineByCode},
};
}  // namespace

// Searches the table from the start and returns the first match; a type with no row gives an empty
// Prefab, which the caller should allow for.
Prefab PopupTemplate(PopupType type) {
    for (auto& e : kTemplates)
        if (e.type == type) return Prefab(e.name, e.build);
    return {};
}

// Keeps the table's order and makes a new list on each call, so a caller may change its copy
// freely.
std::vector<PopupData> PopupTemplateList() {
    std::vector<PopupData> list;
    for (auto& e : kTemplates) list.push_back({e.type, Prefab(e.name, e.build)});
    return list;
}

// Does nothing without a host. Call it once per scene, since the check for an existing object
// covers the event system and not the PopupManager.
void AddPopupService(GameObject* host) {
    if (!host) return;
    auto* service = host->AddComponent<PopupManager>();
    service->popupList = PopupTemplateList();
    // Looks in three places because an event system may exist without being the current one yet:
    // the current one, an object with that name, and the host itself. A second one could handle
    // the same taps again.
    if (!EventSystem::current() && !GameObject::Find("EventSystem") && !host->GetComponent<EventSystem>())
        host->AddComponent<EventSystem>();
}

// Has no popup type, so PopupTemplate cannot find it and callers take the prefab from here. The
// retry button is its one control, and there is no closer on it.
Prefab NoInternetDialogTemplate() {
    return Prefab("NoInternetDialog", [](Transform* parent) {
        GameObject* p = Panel(parent, "NoInternetDialog", 760);
        Transform* t = p->transform();
        Title(t, "Connectivity.Title", 250);
        Label(t, "Message", "Connectivity.Message", {0, 40}, {kInner, 240});
        KitButtonAt(t, "RetryButton", "Connectivity.Retry", {0, -240}, {500, kButtonHeight}, true);
        return p;
    });
}

Prefab UpdatePopupTemplate() {
    return Prefab("UpdatePopup", [](Transform* parent) {
        GameObject* p = Panel(parent, "UpdatePopup", 760);
        Transform* t = p->transform();
        Title(t, "Boot.Update.Title", 250);
        Label(t, "Message", "Boot.Update.Message", {0, 40}, {kInner, 240});
        // The button gets no action in this template; the code that opens the popup has to connect
        // it through its name.
        KitButtonAt(t, "OkButton", "Boot.Update.Button", {0, -240}, {500, kButtonHeight}, true);
        return p;
    });
}

Prefab BootFailedTemplate() {
    return Prefab("BootFailedPopup", [](Transform* parent) {
        GameObject* p = Panel(parent, "BootFailedPopup", 760);
        Transform* t = p->transform();
        Title(t, "Boot.Failed.Title", 250);
        Label(t, "Message", "Boot.Failed.Message", {0, 40}, {kInner, 240});
        // Shares its caption key with the no-internet dialog, so a new wording for one changes
        // both.
        KitButtonAt(t, "RetryButton", "Connectivity.Retry", {0, -240}, {500, kButtonHeight}, true);
        return p;
    });
}

}  // namespace tallowen
