/*
 * Builds each toast kind as an object tree in code and hands the six resulting templates to the
 * NotificationManager object. LookOf picks a kind's name, accent colour and badge mark; BuildToast
 * lays out the panel with them under a given parent, and ToastTemplate wraps that call in a
 * Prefab. The title and message labels get no text here and the root starts inactive, because the
 * launcher works on a copy that it fills and then shows.
 */
#include "game/scenes/ToastTemplates.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/kit/ToastLauncher.h"
#include "game/services/NotificationManager.h"

namespace tallowen {

namespace {

struct Look {
    const char* name;
    Color accent;
    const char* mark;  // drawn in the badge beside the texts
};

// The name returned here is used twice, for the Prefab and for the root object BuildToast creates,
// so the two agree for every kind.
Look LookOf(ToastKind kind) {
    switch (kind) {
        case ToastKind::Alert:
            return {"AlertToast", {0.95f, 0.55f, 0.1f, 1}, "!"};
        case ToastKind::Error:
            return {"ErrorToast", {0.86f, 0.22f, 0.24f, 1}, "\xE2\x9C\x95"};
        case ToastKind::Help:
            return {"HelpToast", {0.45f, 0.36f, 0.85f, 1}, "?"};
        case ToastKind::Info:
            return {"InfoToast", {0.2f, 0.5f, 0.92f, 1}, "i"};
        case ToastKind::Success:
            return {"SuccessToast", {0.16f, 0.65f, 0.36f, 1}, "\xE2\x9C\x93"};
        case ToastKind::Warning:
            return {"WarningToast", {0.93f, 0.75f, 0.1f, 1}, "!"};
    }
    // Reached only by a value outside the six enumerators, since each of them has its own case
    // above.
    return {"Toast", Color::White(), ""};
}

Text* AddLabel(Transform* parent, const char* name, Vector2 pos, Vector2 size, float fontSize, Color color,
               FontStyle style) {
    GameObject* go = GameObject::CreateUI(name, parent);
    auto* rt = go->rectTransform();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    auto* t = go->AddComponent<Text>();
    t->fontSize = fontSize;
    t->color = color;
    t->fontStyle = style;
    t->alignment = TextAnchor::MiddleLeft;
    t->wrap = false;
    t->raycastTarget = false;
    return t;
}

GameObject* BuildToast(Transform* parent, ToastKind kind) {
    Look look = LookOf(kind);
    const Color ink{0.12f, 0.13f, 0.18f, 1};
    GameObject* toast = GameObject::CreateUI(look.name, parent);
    toast->rectTransform()->sizeDelta = {900, 190};
    auto* panel = toast->AddComponent<Image>();
    panel->shape = ImageShape::RoundedRectangle;
    panel->cornerRadius = 36;
    panel->color = {0.99f, 0.99f, 0.98f, 0.97f};
    panel->raycastTarget = false;

    GameObject* badge = GameObject::CreateUI("Badge", toast->transform());
    badge->rectTransform()->anchoredPosition = {-350, 0};
    badge->rectTransform()->sizeDelta = {120, 120};
    auto* circle = badge->AddComponent<Image>();
    circle->shape = ImageShape::Circle;
    circle->color = look.accent;
    circle->raycastTarget = false;
    Text* mark =
        AddLabel(badge->transform(), "Mark", {0, 0}, {120, 120}, 70, Color::White(), FontStyle::Bold);
    // Replaces the left alignment AddLabel sets, so the mark sits in the middle of its badge.
    mark->alignment = TextAnchor::MiddleCenter;
    mark->text = look.mark;

    // With centred pivots the badge spans -410 to -290 (-350 with half of 120 on each side) and
    // these labels -230 to 410 (90 with half of 640), which leaves a gap of 60. Widening either
    // one eats into it.
    AddLabel(toast->transform(), "Title", {90, 38}, {640, 70}, 50, look.accent, FontStyle::Bold);
    AddLabel(toast->transform(), "Message", {90, -36}, {640, 70}, 44, ink, FontStyle::Normal);
    toast->SetActive(false);  // the launcher shows the copy once its texts are in
    return toast;
}

}  // namespace

Prefab ToastTemplate(ToastKind kind) {
    // The kind is captured by value, so the Prefab can build its toast long after this call has
    // returned.
    return Prefab(LookOf(kind).name, [kind](Transform* parent) { return BuildToast(parent, kind); });
}

GameObject* BuildNotificationManager() {
    GameObject* go = GameObject::Create("NotificationManager");
    auto* launcher = go->AddComponent<ToastLauncher>();
    launcher->useQueue = true;  // toasts asked for together show one after the other
    auto* n = go->AddComponent<NotificationManager>();
    n->alert = ToastTemplate(ToastKind::Alert);
    n->error = ToastTemplate(ToastKind::Error);
    n->help = ToastTemplate(ToastKind::Help);
    n->info = ToastTemplate(ToastKind::Info);
    n->success = ToastTemplate(ToastKind::Success);
    n->warning = ToastTemplate(ToastKind::Warning);
    return go;
}

}  // namespace tallowen
