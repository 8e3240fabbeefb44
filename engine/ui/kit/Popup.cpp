#include "engine/ui/kit/Popup.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/EngineContext.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace engine {

Popup* Popup::Owning(GameObject* go) {
    for (; go; go = go->parent())
        if (auto* p = go->GetComponent<Popup>()) return p;
    return nullptr;
}

void Popup::SetBackgroundAlpha(float alpha) {
    dimAlpha_ = alpha;
    ShowDim();
}

void Popup::LateUpdate() {
    ShowDim();  // others open and close around this one
}

void Popup::ShowDim() {
    Image* img = background_ ? backgroundImage_.get() : nullptr;
    if (!img) return;
    // The top popup among its siblings: the last open one, or while none is open the last closing
    // one. It shows the darkest dim of them all; the others show none, so opening a second popup
    // does not darken the screen twice and closing it does not flash the first one's dim.
    Transform* parent = transform()->parent();
    // Runs every frame for each popup: the list's room is kept (main thread only, never re-entered).
    static std::vector<std::pair<int, const Popup*>> stack;
    stack.clear();
    for (const Popup* p : Opened())
        if (p->transform()->parent() == parent && p->background_) stack.push_back({0, p});
    if (stack.size() > 1) {
        for (auto& [index, p] : stack) index = p->transform()->GetSiblingIndex();
        std::sort(stack.begin(), stack.end(), [](auto& a, auto& b) { return a.first < b.first; });
    }
    const Popup* top = nullptr;
    float darkest = 0;
    bool anyOpen = false;
    for (auto& [index, p] : stack) {
        darkest = std::max(darkest, p->dimAlpha_);
        if (p->isOpen()) {
            top = p;
            anyOpen = true;
        } else if (!anyOpen) {
            top = p;
        }
    }
    img->color.a = top == this ? darkest : 0;
}

// Popups opened and not yet destroyed, so a popup finds those it shares a parent with without
// searching the tree on every frame.
namespace {
struct OpenedPopups {
    std::vector<const Popup*> list;
};
}  // namespace

std::vector<const Popup*>& Popup::Opened() {
    return EngineContext::State<OpenedPopups>().list;
}

void Popup::Open() {
    if (opened_ || closing_) return;
    opened_ = true;
    Opened().push_back(this);
    Transform* parent = transform()->parent();
    GameObject* bg = GameObject::CreateUI("PopupBackground", parent);
    bg->rectTransform()->Stretch();
    auto* img = bg->AddComponent<Image>();
    img->color = backgroundColor;
    img->color.a = 0;
    // Directly behind the popup: it takes the popup's place and the popup moves up one.
    bg->transform()->SetSiblingIndex(transform()->GetSiblingIndex());
    background_ = bg;
    backgroundImage_ = img;
    if (isActiveAndEnabled())
        animation_ = StartCoroutine(OpenAnimation());
    else
        SetBackgroundAlpha(backgroundColor.a);
}

Routine Popup::OpenAnimation() {
    Vector3 from = transform()->localScale();
    Vector3 to = animateOpen ? Vector3::One() : from;
    double start = Time::realtimeSinceStartupAsDouble();
    for (;;) {
        float t = openSeconds > 0
                      ? static_cast<float>((Time::realtimeSinceStartupAsDouble() - start) / openSeconds)
                      : 1;
        if (t >= 1) break;
        transform()->SetLocalScale(from + (to - from) * Tween::Evaluate(Ease::OutBack, t));
        SetBackgroundAlpha(backgroundColor.a * t);
        co_await NextFrame();
    }
    transform()->SetLocalScale(to);
    SetBackgroundAlpha(backgroundColor.a);
}

void Popup::Close() {
    if (closing_) return;
    closing_ = true;
    auto* group = gameObject()->GetComponent<CanvasGroup>();
    if (!group) group = gameObject()->AddComponent<CanvasGroup>();
    group->interactable = false;
    group->blocksRaycasts = false;
    if (auto* bg = background_.get())
        if (auto* img = bg->GetComponent<Image>()) img->raycastTarget = false;
    StopCoroutine(animation_);
    if (isActiveAndEnabled()) {
        animation_ = StartCoroutine(CloseAnimation());
    } else {
        if (auto* bg = background_.get()) Destroy(bg);
        Destroy(gameObject());
    }
}

Routine Popup::CloseAnimation() {
    Vector3 from = transform()->localScale();
    float alphaFrom = dimAlpha_;
    double start = Time::realtimeSinceStartupAsDouble();
    for (;;) {
        float t = closeSeconds > 0
                      ? static_cast<float>((Time::realtimeSinceStartupAsDouble() - start) / closeSeconds)
                      : 1;
        if (t >= 1) break;
        transform()->SetLocalScale(from * (1 - Tween::Evaluate(Ease::InBack, t)));
        SetBackgroundAlpha(alphaFrom * (1 - t));
        co_await NextFrame();
    }
    transform()->SetLocalScale({0, 0, 0});
    SetBackgroundAlpha(0);
    float rest = std::max(0.0f, destroyDelay - closeSeconds);
    if (rest > 0) co_await WaitForSecondsRealtime(rest);
    if (auto* bg = background_.get()) Destroy(bg);
    Destroy(gameObject());
}

void Popup::OnDestroy() {
    if (auto* bg = background_.get()) Destroy(bg);
}

Popup::~Popup() {
    auto& list = Opened();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

}  // namespace engine
