/*
 * Shows toasts as coroutines: Show captures the current settings in an entry, and Run builds,
 * slides, holds and destroys one toast from it. Queued entries go through a single RunQueue loop,
 * which awaits each Run before taking the next.
 */
#include "engine/ui/kit/ToastLauncher.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
void SetLabel(GameObject* root, const char* name, const std::string& text) {
    for (auto* t : root->GetComponentsInChildren<Text>(true))
        if (t->gameObject()->name() == name) t->text = text;
}
}  // namespace

void ToastLauncher::Show() {
    // A snapshot, so changing the title or position later leaves waiting toasts as they were asked
    // for.
    Entry e{toastTemplate, title, message, animation, position, duration};
    if (!canvas || !e.templ) {
        Debug::LogError("ToastLauncher: a toast needs a canvas and a template");
        return;
    }
    if (!isActiveAndEnabled()) {
        Debug::LogError("ToastLauncher: the launcher is inactive; the toast is dropped");
        return;
    }
    if (!useQueue) {
        StartCoroutine(Run(std::move(e)));
        return;
    }
    // Pushed before the loop starts, because RunQueue ends as soon as it finds the queue empty.
    queue_.push_back(std::move(e));
    if (!queueRunning_) StartCoroutine(RunQueue());
}

Routine ToastLauncher::RunQueue() {
    queueRunning_ = true;
    while (!queue_.empty()) {
        Entry e = std::move(queue_.front());
        queue_.pop_front();
        co_await Run(std::move(e));
    }
    queueRunning_ = false;
}

Routine ToastLauncher::Run(Entry e) {
    // Checked again: a queued toast may start long after Show looked at the canvas.
    if (!canvas) co_return;
    GameObject* toast = Instantiate(e.templ, canvas->transform());
    if (!toast) co_return;
    ++shown_;
    Ref<GameObject> alive(toast);
    toast->SetActive(true);
    SetLabel(toast, "Title", e.title);
    SetLabel(toast, "Message", e.message);
    auto* rt = toast->rectTransform();
    float anchorY = e.position == Position::TopMiddle ? 1.0f : e.position == Position::Middle ? 0.5f : 0.0f;
    rt->anchorMin = rt->anchorMax = {0.5f, anchorY};
    rt->pivot = {0.5f, anchorY};
    float margin = e.position == Position::Middle ? 0 : 40;
    float restY = e.position == Position::TopMiddle ? -margin : margin;
    float height = rt->rect().height + 2 * margin;
    // A height of 100 at the top gives restY -40 and height 180, so a slide from the top starts at
    // 140, with the toast's lower edge 40 above the canvas.
    float startY = e.animation == Animation::SlideFromTop      ? restY + height
                   : e.animation == Animation::SlideFromBottom ? restY - height
                                                               : restY;
    auto* group = toast->GetComponent<CanvasGroup>();
    if (!group) group = toast->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;  // a toast never gets in the way of a tap
    auto place = [alive, rt, group, restY, startY](float k) {
        // The toast can be destroyed by others in mid-tween; rt and group would then dangle.
        if (!alive) return;
        rt->anchoredPosition.y = startY + (restY - startY) * k;
        group->alpha = k;
    };
    co_await Tween::Float(0, 1, transitionSeconds, Ease::OutQuad, place);
    if (e.duration > 0) co_await WaitForSecondsRealtime(e.duration);
    // The same path run backwards, so the toast leaves the way it came.
    co_await Tween::Float(1, 0, transitionSeconds, Ease::InQuad, place);
    if (alive) Destroy(alive.get());
}

}  // namespace engine
