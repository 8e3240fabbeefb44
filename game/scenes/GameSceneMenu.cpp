// The game scene's screens over the board: the main menu with its two views, the online versus
// panel and the customisation screen's object.
#include <algorithm>
#include <tuple>
#include <vector>

#include "engine/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextOutline.h"
#include "engine/ui/kit/KitButton.h"
#include "game/duel/Menu.h"
#include "game/duel/TextWobble.h"
#include "game/duel/themes/Customize.h"
#include "game/duel/themes/ThemeTile.h"
#include "game/framework/AddressablesManager.h"
#include "game/framework/AnimationManager.h"
#include "game/scenes/GameScene.h"

namespace tallowen::GameScene {

namespace {
// Canvas units (1080x1920 reference); half of these at the default 540x960 window.
constexpr float kButtonWidth = 760;
constexpr float kPrimaryHeight = 170;
constexpr float kButtonHeight = 140;
constexpr float kGap = 36;  // between two rows, and between two buttons of one row
constexpr Color kInk{0.12f, 0.13f, 0.18f, 1};
constexpr Color kFace{0.99f, 0.98f, 0.96f, 1};
constexpr Color kShadow{0, 0, 0, 0.22f};
// The title's letters sway this many canvas units: a unit alone is too small to see at this size.
constexpr float kTitleWobble = 7;

RectTransform* NewRect(const char* name, Transform* parent, Vector2 pos, Vector2 size) {
    RectTransform* rt = GameObject::CreateUI(name, parent)->rectTransform();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

engine::Image* Fill(RectTransform* rt, Color color, engine::ImageShape shape, float radius,
                    bool takesClicks) {
    auto* img = rt->gameObject()->AddComponent<engine::Image>();
    img->color = color;
    img->shape = shape;
    img->cornerRadius = radius;
    img->raycastTarget = takesClicks;
    return img;
}

engine::Text* Caption(const char* name, Transform* parent, const char* key, Vector2 pos, Vector2 size,
                      float fontSize, Color color) {
    RectTransform* rt = NewRect(name, parent, pos, size);
    auto* text = rt->gameObject()->AddComponent<engine::Text>();
    text->fontSize = fontSize;
    text->fontStyle = engine::FontStyle::Bold;
    text->color = color;
    text->raycastTarget = false;
    rt->gameObject()->AddComponent<engine::LocalizedText>()->SetKey(key);
    return text;
}

// A menu button: a soft shadow, the face that takes the click, and its caption. The button sits on
// the object named after it, so scripts click "Canvas/Menu/<name>".
RectTransform* MenuButton(Transform* menu, const char* name, const char* key, Vector2 pos, Vector2 size,
                          bool primary, std::function<void()> onClick) {
    RectTransform* rt = NewRect(name, menu, pos, size);
    const float radius = size.y / 2;
    Fill(NewRect("Shadow", rt, {0, -10}, size), kShadow, engine::ImageShape::RoundedRectangle, radius, false);
    Fill(NewRect("Face", rt, {0, 0}, size), primary ? kInk : kFace, engine::ImageShape::RoundedRectangle,
         radius, true);
    Caption("Text", rt, key, {0, 0}, {size.x - 60, size.y}, primary ? 62 : 50, primary ? kFace : kInk)->wrap =
        false;
    auto* button = rt->gameObject()->AddComponent<engine::KitButton>();
    AddButtonSounds(rt->gameObject());
    button->onClick.AddListener(std::move(onClick));
    return rt;
}

// The game's own operation behind a button, skipped once the scene's Game is gone.
std::function<void()> On(Game* game, void (Game::*operation)()) {
    Ref<Game> g(game);
    return [g, operation] {
        if (g) (g.get()->*operation)();
    };
}
}  // namespace

void BackdropTint::Apply() {
    if (!veil || !source) return;
    Color c = source->color;
    c.r *= shade;
    c.g *= shade;
    c.b *= shade;
    c.a = alpha;
    veil->color = c;
}

namespace {

// Lays the tiles under it out in rows of `columns`, in child order, from the top, centred.
class TileGrid : public Component {
public:
    float width = 250, height = 262, gap = 20;
    int columns = 2;
    void LateUpdate() override {
        int n = 0;
        for (int i = 0; i < transform()->childCount(); ++i) {
            auto* rt = dynamic_cast<RectTransform*>(transform()->GetChild(i));
            if (!rt || !rt->gameObject()->activeSelf()) continue;
            float column = static_cast<float>(n % columns) - static_cast<float>(columns - 1) / 2;
            rt->anchoredPosition = {column * (width + gap),
                                    -(height / 2) - static_cast<float>(n / columns) * (height + gap)};
            ++n;
        }
    }
};

// The tile list beside the board. A phone held upright has room for two narrow columns. A wider
// window keeps the full height only, so two columns there would draw the tiles (and their titles)
// at a fraction of their size: it gets as many columns as make the tiles largest, in a panel from
// right of the board's figure to the window's edge.
class CustomizeLayout : public Component {
public:
    Ref<RectTransform> scroll, backdrop, content, spinner;
    Ref<TileGrid> grid;

    void LateUpdate() override {
        auto* root = dynamic_cast<RectTransform*>(transform());
        if (!root || !scroll || !backdrop || !content || !grid) return;
        float width = root->rect().width;
        if (width == laidOutFor_) return;
        laidOutFor_ = width;
        // Canvas units. Upright: two columns at 0.8 in a 560-wide panel, the one the screen was
        // drawn for. Wider: the panel starts at x -100 (the moved figure ends near -220) and keeps
        // a margin of 40 from the right edge; twelve places (the default tile and ten variants fit)
        // in rows that fill at most 1380 of the panel's 1420.
        int columns = 2;
        float scale = 0.8f, panel = 560, x = 245;
        if (width > 1200) {
            const float left = -100, available = width / 2 - 40 - left;
            const float tileWidth = grid->width + grid->gap, tileHeight = grid->height + grid->gap;
            scale = 0;
            for (int c = 3; c <= 6; ++c) {
                int rows = (12 + c - 1) / c;
                float s = std::min({1380 / (static_cast<float>(rows) * tileHeight),
                                    (available - 40) / (static_cast<float>(c) * tileWidth), 1.4f});
                if (s > scale + 0.01f) {
                    scale = s;
                    columns = c;
                }
            }
            panel = static_cast<float>(columns) * tileWidth * scale + 40;
            x = left + panel / 2;
        }
        grid->columns = columns;
        scroll->anchoredPosition = {x, 0};
        scroll->sizeDelta = {panel, 1420};
        backdrop->sizeDelta = {panel, 1420};
        content->SetLocalScale({scale, scale, 1});
        if (spinner) spinner->anchoredPosition = {x, 0};
    }

private:
    float laidOutFor_ = -1;
};

// A small square button with a symbol, for the category arrows.
RectTransform* ArrowButton(Transform* parent, const char* name, const char* symbol, Vector2 pos,
                           std::function<void()> onClick) {
    RectTransform* rt = NewRect(name, parent, pos, {130, 130});
    Fill(NewRect("Face", rt, {0, 0}, {130, 130}), kFace, engine::ImageShape::Circle, 0, true);
    RectTransform* label = NewRect("Text", rt, {0, 4}, {130, 130});
    auto* text = label->gameObject()->AddComponent<engine::Text>();
    text->text = symbol;
    text->fontSize = 70;
    text->fontStyle = engine::FontStyle::Bold;
    text->color = kInk;
    text->raycastTarget = false;
    auto* button = rt->gameObject()->AddComponent<engine::KitButton>();
    AddButtonSounds(rt->gameObject());
    button->onClick.AddListener(std::move(onClick));
    return rt;
}

// One tile: the colour strip, title, check and border on top; a miniature board under it.
GameObject* BuildThemeTile(Transform* parent) {
    RectTransform* rt = NewRect("ThemeTile", parent, {0, 0}, {250, 262});
    Fill(rt, kFace, engine::ImageShape::RoundedRectangle, 22, true);
    RectTransform* header = NewRect("Header", rt, {0, 90}, {250, 82});
    // The selection border: four bars around the whole tile, so it never covers the colours.
    RectTransform* border = NewRect("Border", header, {0, -90}, {250, 262});
    for (auto [name, pos, size] : {std::tuple{"Top", Vector2{0, 135}, Vector2{270, 10}},
                                   std::tuple{"Bottom", Vector2{0, -135}, Vector2{270, 10}},
                                   std::tuple{"Left", Vector2{-130, 0}, Vector2{10, 280}},
                                   std::tuple{"Right", Vector2{130, 0}, Vector2{10, 280}}})
        Fill(NewRect(name, border, pos, size), kInk, engine::ImageShape::Rectangle, 0, false);
    RectTransform* panel = NewRect("Panel", header, {-78, 0}, {90, 30});
    for (auto [name, x] :
         {std::pair{"PlayerA", -30.0f}, std::pair{"PlayerB", 0.0f}, std::pair{"BGColor", 30.0f}})
        Fill(NewRect(name, panel, {x, 0}, {26, 26}), Color::White(), engine::ImageShape::Circle, 0, false);
    RectTransform* title = NewRect("Title", header, {48, 0}, {150, 60});
    auto* text = title->gameObject()->AddComponent<engine::Text>();
    text->fontSize = 30;
    text->fontStyle = engine::FontStyle::Bold;
    text->color = kInk;
    text->raycastTarget = false;
    text->wrap = false;
    RectTransform* check = NewRect("Check", header, {88, -68}, {52, 52});
    Fill(check, Color(0.16f, 0.62f, 0.33f, 1), engine::ImageShape::Circle, 0, false);
    RectTransform* tick = NewRect("Tick", check, {0, 2}, {52, 52});
    auto* tickText = tick->gameObject()->AddComponent<engine::Text>();
    tickText->text = "✓";
    tickText->fontSize = 36;
    tickText->fontStyle = engine::FontStyle::Bold;
    tickText->color = Color::White();
    tickText->raycastTarget = false;
    RectTransform* body = NewRect("Body", rt, {0, -38}, {220, 160});
    RectTransform* ref = NewRect("Ref", body, {0, 0}, {220, 160});
    auto* raw = ref->gameObject()->AddComponent<engine::RawImage>();
    raw->raycastTarget = false;
    for (auto [name, y] : {std::pair{"PlayerA", 40.0f}, std::pair{"PlayerB", -40.0f}}) {
        RectTransform* half = NewRect(name, ref, {0, y}, {220, 80});
        Fill(NewRect("Body", half, {0, 0}, {52, 60}), Color::White(), engine::ImageShape::RoundedRectangle,
             14, false);
    }
    Fill(NewRect("Rope", ref, {0, 0}, {220, 6}), kInk, engine::ImageShape::Rectangle, 0, false);
    header->SetAsLastSibling();  // the check and the border over the miniature board
    rt->gameObject()->AddComponent<ThemeTile>();
    AddButtonSounds(rt->gameObject());
    return rt->gameObject();
}

}  // namespace

void BuildCustomize(Parts& parts) {
    Game* game = parts.game;
    if (!AddressablesManager::Instance())
        GameObject::Create("AddressablesManager")->AddComponent<AddressablesManager>();
    RectTransform* rt = NewRect("Customize", parts.canvas->transform(), {0, 0}, {0, 0});
    rt->Stretch();
    auto* c = rt->gameObject()->AddComponent<Customize>();
    game->customize = c;
    c->divider = game->Divider.get();
    if (game->playerA && game->playerA->body) c->playerABody = game->playerA->body->transform();
    if (game->playerB && game->playerB->body) c->playerBBody = game->playerB->body->transform();
    if (game->bg) c->gameRoot = game->bg->transform();
    c->assetReferenceThemesObject = std::make_unique<AssetReferenceThemesObject>(kThemeCatalogueGuid);
    Ref<Customize> self(c);
    auto call = [self](void (Customize::*op)()) {
        return [self, op] {
            if (self) (self.get()->*op)();
        };
    };

    // The category bar on top.
    RectTransform* bar = NewRect("Header", rt, {0, 820}, {1000, 180});
    Fill(NewRect("Backdrop", bar, {0, 0}, {1000, 180}), Color(0.99f, 0.98f, 0.96f, 0.92f),
         engine::ImageShape::RoundedRectangle, 40, true);
    ArrowButton(bar, "PrevButton", "<", {-400, 0}, call(&Customize::DownloadPrevTheme));
    ArrowButton(bar, "NextButton", ">", {400, 0}, call(&Customize::DownloadNextTheme));
    auto plain = [](const char* name, Transform* parent, Vector2 pos, Vector2 size, float font) {
        RectTransform* r = NewRect(name, parent, pos, size);
        auto* t = r->gameObject()->AddComponent<engine::Text>();
        t->fontSize = font;
        t->fontStyle = engine::FontStyle::Bold;
        t->color = kInk;
        t->raycastTarget = false;
        t->wrap = false;
        return t;
    };
    c->themeNameTextField = plain("ThemeName", bar, {0, 22}, {620, 90}, 66);
    c->themeIndexField = plain("ThemeIndex", bar, {0, -50}, {300, 50}, 38);

    // The tiles on the right; the board, moved left, shows the preview beside them.
    RectTransform* scroll = NewRect("ThemeScrollView", rt, {245, 0}, {560, 1420});
    RectTransform* backdrop = NewRect("Backdrop", scroll, {0, 0}, {560, 1420});
    Fill(backdrop, Color(0, 0, 0, 0.18f), engine::ImageShape::RoundedRectangle, 36, true);
    // Two columns of six rows hold the default tile and ten variants.
    RectTransform* content = NewRect("Content", scroll, {0, 690}, {520, 0});
    content->SetLocalScale({0.8f, 0.8f, 1});
    auto* grid = content->gameObject()->AddComponent<TileGrid>();
    c->themeScrollView = scroll;
    c->themeParent = content;
    c->themeTileTemplate = Prefab("ThemeTile", BuildThemeTile);

    RectTransform* spin = NewRect("Spinner", rt, {245, 0}, {140, 140});
    Fill(spin, kFace, engine::ImageShape::Ring, 20, false);
    c->spinner = spin;

    auto* layout = rt->gameObject()->AddComponent<CustomizeLayout>();
    layout->scroll = scroll;
    layout->backdrop = backdrop;
    layout->content = content;
    layout->spinner = spin;
    layout->grid = grid;
    // The screen moves the rope 290 units left; it reaches past both edges by that and its rounded
    // end, so no end shows at the right of a wide window.
    if (auto* rope = dynamic_cast<RectTransform*>(game->Divider.get())) rope->sizeDelta.x = 2 * 330;

    RectTransform* close = MenuButton(rt, "CloseButton", "Customize.Close", {-270, -840}, {420, 140}, false,
                                      call(&Customize::Close));
    c->closeButton = close->gameObject()->GetComponent<engine::KitButton>();
    RectTransform* apply = MenuButton(rt, "ApplyButton", "Customize.Apply", {245, -840}, {420, 140}, true,
                                      call(&Customize::Apply));
    c->applyButton = apply->gameObject()->GetComponent<engine::KitButton>();
    RectTransform* ad = NewRect("AdIcon", apply, {175, 50}, {76, 56});
    Fill(ad, Color(0.98f, 0.76f, 0.18f, 1), engine::ImageShape::RoundedRectangle, 14, false);
    plain("Text", ad, {0, 0}, {76, 56}, 30)->text = "AD";
    c->AdIcon = ad->gameObject();

    // The check mark that fills once a theme is applied.
    RectTransform* mark = NewRect("CheckMark", rt, {0, 0}, {360, 360});
    Fill(NewRect("Disc", mark, {0, 0}, {360, 360}), Color(0, 0, 0, 0.35f), engine::ImageShape::Circle, 0,
         false);
    engine::Image* fill = Fill(NewRect("Fill", mark, {0, 0}, {320, 320}), Color(0.16f, 0.62f, 0.33f, 1),
                               engine::ImageShape::Circle, 0, false);
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Radial360;
    RectTransform* tick = NewRect("Tick", mark, {0, 10}, {320, 320});
    auto* tickText = tick->gameObject()->AddComponent<engine::Text>();
    tickText->text = "✓";
    tickText->fontSize = 220;
    tickText->fontStyle = engine::FontStyle::Bold;
    tickText->color = Color::White();
    tickText->raycastTarget = false;
    auto* animator = mark->gameObject()->AddComponent<engine::Animator>();
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = "FilledAmountAnimation";
    clip->length = 0.6f;
    clip->sample = [](GameObject& target, float t) {
        if (Transform* f = target.transform()->Find("Fill"))
            if (auto* img = f->gameObject()->GetComponent<engine::Image>()) img->fillAmount = t;
    };
    animator->AddState("FilledAmountAnimation", clip);
    mark->gameObject()->AddComponent<AnimationManager>();
    c->CheckMarkParent = mark->gameObject();
}

void BuildOnlineVS(Parts& parts) {
    RectTransform* rt = NewRect("OnlineVs", parts.canvas->transform(), {0, 0}, {0, 0});
    rt->Stretch();
    // The networked halves wait here, each placed for its side, until both players are ready.
    RectTransform* players = NewRect("Players", rt, {0, 0}, {1080, 0});
    players->SetLocalScale({0.6f, 0.6f, 1});
    engine::Text* vs = Caption("VsText", rt, "Menu.Versus", {0, 0}, {900, 260}, 200, kFace);
    auto* vsRim = vs->gameObject()->AddComponent<engine::TextOutline>();
    vsRim->backdrop = parts.game->bg.get();
    vsRim->width = 8;
    RectTransform* ready =
        MenuButton(rt, "ReadyButton", "Game.Ready", {0, -820}, {kButtonWidth, kPrimaryHeight}, true, [] {});
    parts.readyButton = ready->gameObject()->GetComponent<engine::KitButton>();
    // The hosted lobby's code, so the players can tell which game they are in; empty on the
    // joining phone.
    RectTransform* code = NewRect("LobbyCode", rt, {0, 560}, {900, 120});
    auto* codeText = code->gameObject()->AddComponent<engine::Text>();
    codeText->fontSize = 70;
    codeText->fontStyle = engine::FontStyle::Bold;
    codeText->color = kFace;
    codeText->raycastTarget = false;
    // White on a light board reads poorly: the same rim as the versus text, thinner for its size.
    auto* codeRim = code->gameObject()->AddComponent<engine::TextOutline>();
    codeRim->backdrop = parts.game->bg.get();
    codeRim->width = 4;
    parts.game->onlineVS = rt;
}

void BuildMenu(Parts& parts) {
    Game* game = parts.game;
    RectTransform* rt = NewRect("Menu", parts.canvas->transform(), {0, 0}, {0, 0});
    rt->Stretch();
    Transform* m = rt;
    // Covers whatever the last match left on the board in the background's own colour, so the
    // buttons read clearly over it and the menu looks the same before and after a match.
    RectTransform* veil = NewRect("Veil", m, {0, 0}, {0, 0});
    veil->Stretch();
    auto* tint = veil->gameObject()->AddComponent<BackdropTint>();
    tint->veil = Fill(veil, Color::White(), engine::ImageShape::Rectangle, 0, false);
    tint->source = game->bg;

    // The title with a drop shadow, and the rope between the two players' colours under it.
    Caption("TitleShadow", m, "Menu.Title", {6, 584}, {1000, 240}, 190, Color(0, 0, 0, 0.25f))->wrap = false;
    Caption("Title", m, "Menu.Title", {0, 590}, {1000, 240}, 190, kFace)->wrap = false;
    // Both wobble on the same phases, so the shadow stays under its letters.
    for (const char* label : {"TitleShadow", "Title"})
        m->Find(label)->gameObject()->AddComponent<CharacterWobble>()->amplitude = kTitleWobble;
    Fill(NewRect("Rope", m, {0, 440}, {420, 14}), kFace, engine::ImageShape::RoundedRectangle, 7, false);
    // Player A's knot on the left, B's on the right, in the applied theme's colours.
    for (auto [name, x, place] : {std::tuple{"KnotA", -230.0f, ThemeColor::PlayerA},
                                  std::tuple{"KnotB", 230.0f, ThemeColor::PlayerB}}) {
        RectTransform* knot = NewRect(name, m, {x, 440}, {70, 70});
        Fill(knot, Color::White(), engine::ImageShape::Circle, 0, false);
        knot->gameObject()->AddComponent<ThemePaint>()->place = place;
    }
    // The tagline is small: a dark rim in a shade of the veil keeps it readable on a light theme.
    engine::Text* tagline = Caption("Tagline", m, "Menu.Tagline", {0, 335}, {960, 100}, 50, kFace);
    auto* rim = tagline->gameObject()->AddComponent<engine::TextOutline>();
    rim->backdrop = tint->veil.get();
    rim->width = 4;

    // Each view is a column of rows from the same top; a row holds one button or two side by side.
    struct Row {
        std::vector<std::tuple<const char*, const char*, void (Game::*)()>> buttons;
        bool primary;
    };
    auto column = [&](std::initializer_list<Row> rows) {
        std::vector<Ref<Transform>> items;
        float top = 220;
        for (const Row& row : rows) {
            const float height = row.primary ? kPrimaryHeight : kButtonHeight;
            const size_t n = row.buttons.size();
            const float width = n == 2 ? (kButtonWidth - kGap) / 2 : kButtonWidth;
            for (size_t i = 0; i < n; ++i) {
                auto [name, key, operation] = row.buttons[i];
                float x = n == 2 ? (i == 0 ? -1.0f : 1.0f) * (width + kGap) / 2 : 0;
                items.push_back(MenuButton(m, name, key, {x, top - height / 2}, {width, height}, row.primary,
                                           On(game, operation)));
            }
            top -= height + kGap;
        }
        return items;
    };
    auto* menu = rt->gameObject()->AddComponent<Menu>();
    menu->fullMenuItems = column({
        {{{"Play", "Menu.Play", &Game::ShowPlayOptions}}, true},
        {{{"Customize", "Menu.Customize", &Game::HideMenuAndCustomize}}, false},
        {{{"Settings", "Menu.Settings", &Game::OpenSettingsPopup}}, false},
        {{{"HowToPlay", "Menu.HowToPlay", &Game::OpenHowToPlayPopup}}, false},
        {{{"Info", "Menu.Info", &Game::OpenInfoPopup}, {"Quit", "Menu.Quit", &Game::AttemptToQuit}}, false},
    });
    menu->playItems = column({
        {{{"TwoPlayers", "Menu.TwoPlayers", &Game::HideMenuAndRestart2PlayerGame}}, true},
        {{{"VsBot", "Menu.VsBot", &Game::ShowDifficultyPopup}}, true},
        {{{"OnlineHost", "Menu.OnlineHost", &Game::CreateLobby}}, false},
        {{{"OnlineJoin", "Menu.OnlineJoin", &Game::QuickJoinLobby}}, false},
        {{{"Back", "Menu.Back", &Game::ShowFullMenu}}, false},
    });
    game->menu = menu;
}

}  // namespace tallowen::GameScene
