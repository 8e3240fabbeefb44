/*
 * Lays out one canvas of samples from top to bottom and leaves the moving to the components it
 * attaches. The wobble texts need little more than an amplitude. The accordion needs wiring: each
 * section's AccordianButton is handed the same LayoutElement whose preferred height VerticalStack
 * reads again in every LateUpdate. The toast buttons hold no manager but look one up at each tap,
 * so Build may create the notification manager after them.
 */
#include "game/scenes/GalleryScene.h"

#include "engine/Canvas.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "game/duel/TextWobble.h"
#include "game/framework/AccordianButton.h"
#include "game/framework/AccordianGroup.h"
#include "game/framework/LayoutElementPreferredHeightSetter.h"
#include "game/scenes/ToastTemplates.h"
#include "game/services/NotificationManager.h"
#include "game/services/ShareScreenshot.h"

namespace tallowen::GalleryScene {

namespace {

constexpr Color kBackground{0.93f, 0.94f, 0.96f, 1};
constexpr Color kCard{1, 1, 1, 1};
constexpr Color kInk{0.12f, 0.13f, 0.18f, 1};
constexpr Color kMuted{0.4f, 0.42f, 0.5f, 1};
constexpr Color kAccent{0.22f, 0.45f, 0.93f, 1};
constexpr float kWobble = 6;  // canvas units: enough to see at these sizes

RectTransform* Rect(const char* name, Transform* parent, Vector2 pos, Vector2 size) {
    auto* rt = GameObject::CreateUI(name, parent)->rectTransform();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

Text* Label(const char* name, Transform* parent, const std::string& text, Vector2 pos, Vector2 size,
            float fontSize, Color color, FontStyle style = FontStyle::Normal) {
    auto* t = Rect(name, parent, pos, size)->gameObject()->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->fontStyle = style;
    t->raycastTarget = false;
    return t;
}

Image* Fill(GameObject* go, Color color, ImageShape shape = ImageShape::Rectangle, float radius = 0) {
    auto* img = go->AddComponent<Image>();
    img->color = color;
    img->shape = shape;
    img->cornerRadius = radius;
    return img;
}

void BuildWobbles(Transform* canvas) {
    Label("CharacterCaption", canvas, "CharacterWobble", {0, 750}, {1000, 50}, 34, kMuted);
    Label("CharacterWobble", canvas, "Tallowen", {0, 660}, {1000, 140}, 120, kInk, FontStyle::Bold)
        ->gameObject()
        ->AddComponent<CharacterWobble>()
        ->amplitude = kWobble;

    Label("VertexCaption", canvas, "VertexWobble", {0, 560}, {1000, 50}, 34, kMuted);
    Label("VertexWobble", canvas, "Pull together", {0, 480}, {1000, 120}, 96, kAccent, FontStyle::Bold)
        ->gameObject()
        ->AddComponent<VertexWobble>()
        ->amplitude = kWobble;

    Label("WordCaption", canvas, "WordWobble", {0, 380}, {1000, 50}, 34, kMuted);
    auto* word = Label("WordWobble", canvas, "Tug of war", {0, 300}, {1000, 120}, 96, kInk, FontStyle::Bold)
                     ->gameObject()
                     ->AddComponent<WordWobble>();
    word->amplitude = kWobble;
    // The first and last keys are the same red, so a colour read past 1 and wrapped back to 0
    // shows no jump.
    word->rainbow.colorKeys = {{{0.93f, 0.26f, 0.26f, 1}, 0},   {{0.98f, 0.66f, 0.1f, 1}, 0.2f},
                               {{0.3f, 0.75f, 0.3f, 1}, 0.4f},  {{0.2f, 0.6f, 0.95f, 1}, 0.6f},
                               {{0.55f, 0.35f, 0.9f, 1}, 0.8f}, {{0.93f, 0.26f, 0.26f, 1}, 1}};
}

// Builds one section as a root with three children: the card behind, the header along the top and
// the content below it. The root's height is not set here; VerticalStack takes it from the
// LayoutElement added at the end, and would skip a section that had none.
void BuildSection(Transform* group, AccordianGroup* accordian, int index, const char* title,
                  const char* body) {
    std::string name = "Section" + std::to_string(index);
    GameObject* go = GameObject::CreateUI(name, group);
    auto* rt = go->rectTransform();
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    // The card that takes the tap, inset a little so sections read as separate.
    Fill(go, Color::Clear());
    // Only a picture: its raycastTarget is off, so a tap goes through to the clear image on the
    // root, where AccordianButton sits.
    RectTransform* card = Rect("Card", go->transform(), {0, 0}, {0, 0});
    card->Stretch();
    // Takes 12 units off the bottom and the top, so two neighbouring cards stand 24 apart although
    // the stack's spacing is 0.
    card->SetOffsetMin({0, 12});
    card->SetOffsetMax({0, -12});
    Fill(card->gameObject(), kCard, ImageShape::RoundedRectangle, 32)->raycastTarget = false;

    RectTransform* header = Rect("Header", go->transform(), {0, 0}, {0, AccordianButton::kClosedHeight});
    header->anchorMin = {0, 1};
    header->anchorMax = {1, 1};
    header->pivot = {0.5f, 1};
    Text* t = Label("Title", header, title, {-30, 0}, {820, 120}, 52, kInk, FontStyle::Bold);
    t->alignment = TextAnchor::MiddleLeft;
    Text* on = Label("On", header, "\xE2\x80\x93", {420, 0}, {100, 120}, 72, kAccent, FontStyle::Bold);
    Text* off = Label("Off", header, "+", {420, 0}, {100, 120}, 72, kAccent, FontStyle::Bold);

    // Starts 20 units up inside the header and is 40 shorter than the height that opening adds, so
    // its lower end lies kOpenHeight - 60 below the section's top. The card stops 12 short of the
    // section's edge, which leaves 48 units of card under the content.
    RectTransform* content = Rect("Content", go->transform(), {0, -AccordianButton::kClosedHeight + 20},
                                  {0, AccordianButton::kOpenHeight - AccordianButton::kClosedHeight - 40});
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    Text* b = Label("Body", content, body, {0, 0}, {880, 360}, 42, kMuted);
    b->alignment = TextAnchor::UpperLeft;

    auto* section = go->AddComponent<AccordianButton>();
    section->layoutElement = go->AddComponent<LayoutElement>();
    section->accordianGroup = accordian;
    section->Content = content->gameObject();
    section->OnTransform = on->transform();
    section->OffTransform = off->transform();
}

void BuildAccordion(Transform* canvas) {
    RectTransform* rt = Rect("Accordion", canvas, {0, 240}, {980, 0});
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    // Hung by its top edge, so the list grows downwards from y 240. The toast caption's top is at
    // -675, which leaves 915 units for two closed sections and an open one.
    rt->pivot = {0.5f, 1};
    GameObject* go = rt->gameObject();
    go->AddComponent<LayoutElement>();
    go->AddComponent<LayoutElementPreferredHeightSetter>();
    go->AddComponent<VerticalStack>();
    auto* group = go->AddComponent<AccordianGroup>();
    BuildSection(rt, group, 1, "How to play",
                 "Tap anywhere in your half to pull the divider one step towards you. Drag it onto your own "
                 "border line to win.");
    BuildSection(rt, group, 2, "Against the bot",
                 "The bot pulls from the top half at a steady pace: Easy, Normal or Hard.");
    BuildSection(rt, group, 3, "Online",
                 "Host a match or join one with a code from a friend; both phones count down together.");
}

// Takes the toast as a member function pointer and finds the manager at the tap, not now, because
// BuildNotificationManager runs after the buttons are made. With no manager a tap does nothing.
void ToastButton(Transform* canvas, const char* name, const char* caption, Vector2 pos,
                 void (NotificationManager::*notify)()) {
    RectTransform* rt = Rect(name, canvas, pos, {320, 110});
    Fill(rt->gameObject(), kAccent, ImageShape::RoundedRectangle, 28);
    rt->gameObject()->AddComponent<Button>()->onClick.AddListener([notify] {
        if (auto* n = NotificationManager::Instance()) (n->*notify)();
    });
    Label("Text", rt, caption, {0, 0}, {300, 110}, 34, Color::White(), FontStyle::Bold);
}

void BuildToastButtons(Transform* canvas) {
    Label("ToastCaption", canvas, "Toasts", {0, -700}, {1000, 50}, 34, kMuted);
    // Columns are 340 apart for buttons 320 wide, and rows 120 apart for a height of 110, so the
    // gaps are 20 and 10 units.
    ToastButton(canvas, "EmailShared", "Email shared", {-340, -790},
                &NotificationManager::NotifyInfo_EmailIsShared);
    ToastButton(canvas, "EmailNotShared", "Email not shared", {0, -790},
                &NotificationManager::NotifyInfo_EmailIsNotShared);
    ToastButton(canvas, "GameShared", "Game shared", {340, -790},
                &NotificationManager::NotifyInfo_GameIsShared);
    ToastButton(canvas, "GameNotShared", "Game not shared", {-340, -910},
                &NotificationManager::NotifyInfo_GameIsNotShared);
    ToastButton(canvas, "ThemeApplied", "Theme applied", {0, -910},
                &NotificationManager::NotifyInfo_CustomizationIsApplied);
    // And the share sheet, with a picture of this screen.
    RectTransform* share = Rect("ShareScreen", canvas, {340, -910}, {320, 110});
    Fill(share->gameObject(), kInk, ImageShape::RoundedRectangle, 28);
    auto* sharer = share->gameObject()->AddComponent<ShareScreenshot>();
    // The click handler holds a Ref and tests it, so a tap after the component is gone does
    // nothing.
    Ref<ShareScreenshot> self(sharer);
    share->gameObject()->AddComponent<Button>()->onClick.AddListener([self] {
        if (self) self->Perform_ShareScreenshot("Look at these wobbles!");
    });
    Label("Text", share, "Share screen", {0, 0}, {300, 110}, 34, Color::White(), FontStyle::Bold);
}

}  // namespace

// Lays everything out afresh each time, so a changed preferredHeight moves the children below with
// no call from whoever changed it. Anchors, pivot, position and size set elsewhere on a placed
// child are overwritten.
void VerticalStack::LateUpdate() {
    float y = 0;
    for (int i = 0; i < transform()->childCount(); ++i) {
        GameObject* child = transform()->GetChild(i)->gameObject();
        // A hidden child takes no room, so those below close up over it.
        if (!child->activeInHierarchy()) continue;
        auto* rt = child->rectTransform();
        auto* e = child->GetComponent<LayoutElement>();
        if (!rt || !e) continue;
        // A negative preferred height counts as zero, so it can't pull the next child up.
        float h = std::max(0.0f, e->preferredHeight);
        rt->anchorMin = {0, 1};
        rt->anchorMax = {1, 1};
        rt->pivot = {0.5f, 1};
        // Positions run down from the top edge: with heights 100, 300 and 100 and no spacing, the
        // children land at 0, -100 and -400.
        rt->anchoredPosition = {0, -y};
        rt->sizeDelta = {0, h};
        y += h + spacing;
    }
}

void Build() {
    GameObject* canvasObject = GameObject::CreateUI("Canvas");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->scaleMode = Canvas::ScaleMode::Expand;
    Transform* c = canvasObject->transform();
    // Made before its siblings, so it lies behind them all.
    RectTransform* bg = Rect("Background", c, {0, 0}, {0, 0});
    bg->Stretch();
    Fill(bg->gameObject(), kBackground)->raycastTarget = false;
    Label("Heading", c, "Gallery", {0, 860}, {1000, 100}, 64, kInk, FontStyle::Bold);
    BuildWobbles(c);
    BuildAccordion(c);
    BuildToastButtons(c);
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    BuildNotificationManager();
}

}  // namespace tallowen::GalleryScene
