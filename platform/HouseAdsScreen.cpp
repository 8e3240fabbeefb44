/*
 * Builds two full-screen UI trees in code, an advert and a diagnostic page, each on its own canvas
 * that outlives scene loads. HouseAdsScreen::Open creates the objects and stores references to the
 * parts that change; Update then adds up unscaled time, reports an earned reward once and calls
 * Refresh, which derives the card scale, countdown, close control and progress from the stored
 * state. Clicks, the earned reward and the close go out through static HouseAds calls. Two
 * file-level references, g_screen and g_suite, hold the current advert and page, and Open, current
 * and CloseAll all work on them.
 */
#include "platform/HouseAdsScreen.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/HouseAds.h"
#include "platform/UiBuild.h"

namespace platform {

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::ImageShape;
using engine::RectTransform;
using engine::Text;
using engine::Transform;
using engine::Vector2;

namespace {

constexpr Color kNight{0.06f, 0.07f, 0.12f, 1};
constexpr Color kCard{0.98f, 0.96f, 0.92f, 1};
constexpr Color kInk{0.12f, 0.13f, 0.18f, 1};
constexpr Color kMuted{0.72f, 0.74f, 0.8f, 1};
constexpr Color kRed{0.91f, 0.3f, 0.32f, 1};
constexpr Color kBlue{0.2f, 0.55f, 0.95f, 1};
constexpr Color kGold{0.98f, 0.76f, 0.2f, 1};
constexpr Color kRope{0.55f, 0.4f, 0.25f, 1};

engine::Ref<HouseAdsScreen> g_screen;
engine::Ref<HouseAdsTestSuite> g_suite;

using ui::Fill;
using ui::Label;
using ui::Place;

// A screen root: its own canvas over every other, a backdrop that takes every click under it.
GameObject* ScreenRoot(const char* name, int order) {
    GameObject* root = GameObject::CreateUI(name);
    engine::DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = order;
    GameObject* backdrop = GameObject::CreateUI("Backdrop", root->transform());
    backdrop->rectTransform()->Stretch();
    Fill(backdrop, kNight, ImageShape::Rectangle, 0, true);
    return root;
}

GameObject* RoundButton(Transform* parent, const char* name, const std::string& caption, Vector2 pos,
                        Vector2 size, Color fill, Color ink, float fontSize) {
    GameObject* go = GameObject::CreateUI(name, parent);
    Place(go, pos, size);
    // The radius is half the shorter side, which rounds the ends fully: a 620 x 140 button gets
    // 70, and a 110 x 110 one gets 55 and becomes a circle.
    Fill(go, fill, ImageShape::RoundedRectangle, std::min(size.x, size.y) / 2, true);
    go->AddComponent<engine::Button>();
    Label(go->transform(), "Text", caption, {0, 0}, size, fontSize, ink, engine::FontStyle::Bold);
    return go;
}

// The house advert's picture: the game itself, two players pulling one rope across a divider.
void DrawArt(Transform* card) {
    GameObject* art = GameObject::CreateUI("Art", card);
    Place(art, {0, 280}, {760, 420});
    Fill(art, {0.93f, 0.9f, 0.84f, 1}, ImageShape::RoundedRectangle, 40);
    auto piece = [&](const char* name, Vector2 pos, Vector2 size, Color c, ImageShape shape,
                     float radius = 0) {
        // Each piece is a child of the art panel, so its position is relative to the panel and it
        // moves and scales with the card.
        GameObject* go = GameObject::CreateUI(name, art->transform());
        Place(go, pos, size);
        Fill(go, c, shape, radius);
    };
    piece("Rope", {0, 0}, {660, 18}, kRope, ImageShape::RoundedRectangle, 9);
    piece("Divider", {40, 0}, {14, 300}, kInk, ImageShape::Rectangle);
    piece("RedBody", {-250, -10}, {110, 150}, kRed, ImageShape::RoundedRectangle, 40);
    piece("RedHead", {-250, 110}, {90, 90}, kRed, ImageShape::Circle);
    piece("BlueBody", {250, -10}, {110, 150}, kBlue, ImageShape::RoundedRectangle, 40);
    piece("BlueHead", {250, 110}, {90, 90}, kBlue, ImageShape::Circle);
}

}  // namespace

// An advert still on screen is destroyed without an AdvertClosed call, so replacing one this way
// tells the SDK nothing about the old one.
HouseAdsScreen* HouseAdsScreen::Open(AdKind kind, const AdCreative& creative) {
    if (g_screen) Object::Destroy(g_screen->gameObject());
    GameObject* root = ScreenRoot("HouseAdsScreen", kSortingOrder);
    Transform* t = root->transform();

    Label(t, "Sponsored", kind == AdKind::Rewarded ? "Rewarded advert" : "Advertisement", {0, 0}, {600, 80},
          40, kMuted)
        ->alignment = engine::TextAnchor::MiddleLeft;
    // The label is looked up by name because the statement above used up its pointer to set the
    // alignment; the two "Sponsored" strings have to stay the same.
    RectTransform* sponsored = t->Find("Sponsored")->gameObject()->rectTransform();
    sponsored->anchorMin = sponsored->anchorMax = {0, 1};
    sponsored->pivot = {0, 1};
    sponsored->anchoredPosition = {60, -60};

    Text* countdown = Label(t, "Countdown", "", {0, 0}, {140, 110}, 52, kMuted, engine::FontStyle::Bold);
    RectTransform* cd = countdown->gameObject()->rectTransform();
    cd->anchorMin = cd->anchorMax = {1, 1};
    cd->pivot = {1, 1};
    cd->anchoredPosition = {-40, -40};

    GameObject* close = RoundButton(t, "Close", "\xE2\x9C\x95", {0, 0}, {110, 110}, kCard, kInk, 56);
    RectTransform* cl = close->rectTransform();
    cl->anchorMin = cl->anchorMax = {1, 1};
    cl->pivot = {1, 1};
    // Same corner and offset as the countdown, so the close control appears where the seconds
    // were. Refresh keeps the two from showing together.
    cl->anchoredPosition = {-40, -40};

    GameObject* card = GameObject::CreateUI("Card", t);
    // Refresh repeats this 900 x 1180 size when it works out the scale, so a change here has to be
    // made there too.
    Place(card, {0, -20}, {900, 1180});
    Fill(card, kCard, ImageShape::RoundedRectangle, 56);
    DrawArt(card->transform());
    Label(card->transform(), "Headline", creative.headline, {0, -20}, {800, 140}, 110, kInk,
          engine::FontStyle::Bold);
    Label(card->transform(), "Body", creative.body, {0, -160}, {780, 140}, 46, {0.33f, 0.35f, 0.42f, 1});
    GameObject* action = RoundButton(card->transform(), "Action", creative.callToAction, {0, -350},
                                     {620, 140}, kBlue, Color::White(), 52);

    auto* screen = root->AddComponent<HouseAdsScreen>();
    screen->kind_ = kind;
    // A zero, negative or NaN duration becomes 0, which makes secondsLeft() 0 from the start: an
    // interstitial can be closed at once and a reward is earned on the first Update.
    screen->duration_ = creative.durationSeconds > 0 ? creative.durationSeconds : 0;
    screen->countdown_ = countdown;
    screen->close_ = close;
    screen->card_ = card->rectTransform();
    screen->canvas_ = root->GetComponent<engine::Canvas>();
    // Only a rewarded advert gets the bar and the reward line. For an interstitial progress_ and
    // status_ stay empty, which is why Refresh tests them before use.
    if (kind == AdKind::Rewarded) {
        GameObject* track = GameObject::CreateUI("Progress", card->transform());
        Place(track, {0, -450}, {620, 24});
        Fill(track, {0.86f, 0.87f, 0.91f, 1}, ImageShape::RoundedRectangle, 12);
        GameObject* bar = GameObject::CreateUI("Bar", track->transform());
        bar->rectTransform()->Stretch();
        Image* fill = Fill(bar, kGold, ImageShape::RoundedRectangle, 12);
        // A filled image shows only the share given by fillAmount, so Refresh can move the bar by
        // writing one number from 0 to 1 and never resizes it.
        fill->type = Image::Type::Filled;
        fill->fillMethod = Image::FillMethod::Horizontal;
        fill->fillAmount = 0;
        screen->progress_ = fill;
        screen->status_ = Label(card->transform(), "Reward", "", {0, -505}, {860, 64}, 38,
                                {0.78f, 0.55f, 0.05f, 1}, engine::FontStyle::Bold);
    }
    // The listener needs only the kind, so it captures no pointer to the screen. A click is
    // reported and leaves the advert open.
    action->GetComponent<engine::Button>()->onClick.AddListener([kind] { HouseAds::AdvertClicked(kind); });
    // The close listener holds a Ref and tests it on each click rather than keeping a raw pointer
    // to the component.
    engine::Ref<HouseAdsScreen> self(screen);
    close->GetComponent<engine::Button>()->onClick.AddListener([self] {
        if (self) self->Close();
    });
    g_screen = screen;
    // Sets the countdown, the close control and the scale before the first Update; until this call
    // the countdown text is empty and the close control has not been hidden for an interstitial.
    screen->Refresh();
    return screen;
}

// Tests closed_ as well as the reference, because Close does not reset g_screen: an advert that
// has ended is no longer reported even if its object still exists.
HouseAdsScreen* HouseAdsScreen::current() {
    HouseAdsScreen* s = g_screen.get();
    return s && !s->closed_ ? s : nullptr;
}

// Resetting both references makes current() return nullptr right away, whenever the objects
// themselves go.
void HouseAdsScreen::CloseAll() {
    if (g_screen) Object::Destroy(g_screen->gameObject());
    if (g_suite) Object::Destroy(g_suite->gameObject());
    g_screen.reset();
    g_suite.reset();
}

// Held at 0 once the time is up, since elapsed_ keeps growing: 5 s of duration and 7 s elapsed
// give 0, not -2.
double HouseAdsScreen::secondsLeft() const {
    return std::max(0.0, duration_ - elapsed_);
}

bool HouseAdsScreen::closable() const {
    return kind_ == AdKind::Rewarded || secondsLeft() <= 0;
}

// Does nothing while an interstitial is still counting down or after a first close, so
// AdvertClosed goes out at most once for a screen.
void HouseAdsScreen::Close() {
    if (closed_ || !closable()) return;
    // Set before AdvertClosed, so a call back into Close from there returns at once and current()
    // already gives nullptr. It also stops Update, so a rewarded advert closed early can no longer
    // earn its reward.
    closed_ = true;
    HouseAds::AdvertClosed(kind_);
    Object::Destroy(gameObject());
}

void HouseAdsScreen::Update() {
    if (closed_) return;
    elapsed_ += engine::Time::unscaledDeltaTime();
    // rewarded_ makes this a single report, although the condition on the time stays true on each
    // later frame.
    if (kind_ == AdKind::Rewarded && !rewarded_ && secondsLeft() <= 0) {
        rewarded_ = true;
        HouseAds::AdvertWatchedToEnd(kind_);
    }
    // Runs after the reward check, so the status line changes in the same frame in which the
    // reward is earned.
    Refresh();
}

void HouseAdsScreen::Refresh() {
    // The card keeps its shape and shrinks to fit a short (landscape) or narrow screen.
    if (card_ && canvas_) {
        float scale = canvas_->scaleFactor();
        // A canvas scale of 0 would be a division by zero below; the card then keeps the scale it
        // has.
        if (scale > 0) {
            float height = static_cast<float>(engine::Screen::height()) / scale;
            float width = static_cast<float>(engine::Screen::width()) / scale;
            // Leaves 300 canvas units free in height and 80 in width, and never enlarges the card.
            // A canvas 890 high and 980 wide gives min(1, 590 / 1180, 900 / 900) = 0.5.
            float fit = std::min({1.0f, (height - 300) / 1180, (width - 80) / 900});
            // The floor keeps the scale positive on a tiny screen: a height of 250 would otherwise
            // give a negative one and mirror the card.
            fit = std::max(fit, 0.2f);
            card_->SetLocalScale({fit, fit, 1});
        }
    }
    // Rounded up, so 4.2 s left shows 5, and 0 appears only when the time has really run out. An
    // interstitial's countdown therefore hides in the same refresh that shows its close control.
    int left = static_cast<int>(std::ceil(secondsLeft()));
    if (countdown_) {
        // The rewarded video shows its close control from the start, so its seconds go below it.
        countdown_->text = left > 0 ? std::to_string(left) : std::string();
        countdown_->gameObject()->SetActive(kind_ == AdKind::Interstitial && left > 0);
    }
    if (close_) close_->SetActive(closable());
    // With no duration the bar is simply full, which avoids dividing by zero.
    if (progress_)
        progress_->fillAmount = duration_ > 0 ? static_cast<float>(std::min(1.0, elapsed_ / duration_)) : 1;
    if (status_)
        status_->text =
            rewarded_ ? "Reward earned!" : fmt::format("Reward in {} s; closing now forfeits it", left);
}

// ---- Test suite

HouseAdsTestSuite* HouseAdsTestSuite::Open() {
    // A second call gives back the page that is already there instead of stacking another one.
    if (g_suite) return g_suite.get();
    // One above the advert's sorting order, so the page is drawn over an advert that is open at
    // the same time.
    GameObject* root = ScreenRoot("HouseAdsTestSuite", HouseAdsScreen::kSortingOrder + 1);
    Transform* t = root->transform();
    Text* title = Label(t, "Title", "HouseAds test suite", {0, 0}, {960, 120}, 64, Color::White(),
                        engine::FontStyle::Bold);
    RectTransform* tr = title->gameObject()->rectTransform();
    tr->anchorMin = tr->anchorMax = {0.5f, 1};
    tr->pivot = {0.5f, 1};
    tr->anchoredPosition = {0, -80};
    Text* info = Label(t, "Info", "", {0, -230}, {960, 900}, 42, kMuted);
    RectTransform* ir = info->gameObject()->rectTransform();
    ir->anchorMin = ir->anchorMax = {0.5f, 1};
    ir->pivot = {0.5f, 1};
    info->alignment = engine::TextAnchor::UpperLeft;
    GameObject* close = RoundButton(t, "Close", "Close", {0, 0}, {520, 130}, kCard, kInk, 50);
    RectTransform* cl = close->rectTransform();
    cl->anchorMin = cl->anchorMax = {0.5f, 0};
    cl->pivot = {0.5f, 0};
    cl->anchoredPosition = {0, 90};
    auto* suite = root->AddComponent<HouseAdsTestSuite>();
    suite->info_ = info;
    engine::Ref<GameObject> self(root);
    close->GetComponent<engine::Button>()->onClick.AddListener([self] {
        if (self) Object::Destroy(self.get());
    });
    info->text = Report();
    g_suite = suite;
    return suite;
}

// The page has no closed flag of its own; its close button destroys the root directly, so a
// pending destroy is what marks it as gone.
HouseAdsTestSuite* HouseAdsTestSuite::current() {
    HouseAdsTestSuite* s = g_suite.get();
    return s && !s->gameObject()->destroyPending() ? s : nullptr;
}

std::string HouseAdsTestSuite::Report() {
    auto unit = [](AdKind kind) {
        AdFillState state = HouseAds::fillState(kind);
        return std::string(NameOf(state));
    };
    std::string out = fmt::format("{} {}\n", HouseAds::kName, HouseAds::kVersion);
    // The key goes through MaskedAppKey, and before the start a fixed text takes its place.
    out += fmt::format("Application key: {}\n",
                       HouseAds::isStarted() ? HouseAds::MaskedAppKey() : "(not started)");
    out += fmt::format("Started: {}   Start complete: {}\n", engine::TextOf(HouseAds::isStarted()),
                       engine::TextOf(HouseAds::isInitialized()));
    out += fmt::format("Consent: {}\n", engine::TextOf(HouseAds::consent()));
    out += "Meta data:\n";
    auto meta = HouseAds::metaData();
    if (meta.empty()) out += "  (none)\n";
    for (auto& [k, v] : meta) out += fmt::format("  {} = {}\n", k, v);
    out += fmt::format("Interstitial: {}\n", unit(AdKind::Interstitial));
    out += fmt::format("Rewarded video: {}\n", unit(AdKind::Rewarded));
    return out;
}

// The report is built anew on each frame, so a change in consent, meta data or fill state shows
// without any event.
void HouseAdsTestSuite::Update() {
    if (info_) info_->text = Report();
}

}  // namespace platform
