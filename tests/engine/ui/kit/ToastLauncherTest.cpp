/*
 * Shows two toasts through a queue and follows them over time by reading the text on the canvas.
 * The template is a function that builds a toast with Title and Message labels, which the launcher
 * fills in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestSupport.h"
#include "engine/ui/kit/ToastLauncher.h"

using namespace engine;

TEST(ToastLauncher, QueuedToastsShowOneAfterAnother) {
    GameObject* canvas = uitest::MakeCanvas();
    auto* launcher = GameObject::Create("Toasts")->AddComponent<ToastLauncher>();
    launcher->canvas = canvas->GetComponent<Canvas>();
    launcher->useQueue = true;
    launcher->toastTemplate = Prefab("Toast", [](Transform* parent) {
        GameObject* t = GameObject::CreateUI("Toast", parent);
        t->rectTransform()->sizeDelta = {600, 160};
        GameObject::CreateUI("Title", t->transform())->AddComponent<Text>();
        GameObject::CreateUI("Message", t->transform())->AddComponent<Text>();
        return t;
    });
    launcher->title = "Success";
    launcher->message = "Email is shared";
    launcher->Show();
    // Changed while the first toast is up; that one keeps its text, and the new text belongs to
    // the next Show.
    launcher->message = "Game link is shared";
    launcher->Show();
    HeadlessRunner run;
    auto shownMessage = [&] {
        GameObject* m = GameObject::Find("Canvas/Toast/Message");
        return m ? m->GetComponent<Text>()->text : std::string("(none)");
    };
    EXPECT_EQ(shownMessage(), "Email is shared");
    // The first toast appeared at once, before any frame ran, so only the second is waiting.
    EXPECT_EQ(launcher->waitingCount(), 1);
    run.Wait(1.0);
    EXPECT_EQ(shownMessage(), "Email is shared");
    // 1.6 seconds in all: the first toast outlasts 1.0 but has given way by now.
    run.Wait(0.6);
    EXPECT_EQ(shownMessage(), "Game link is shared");
    // Top middle: the toast's top edge hangs just under the canvas's top.
    auto* rt = GameObject::Find("Canvas/Toast")->rectTransform();
    EXPECT_EQ(rt->anchorMin, Vector2(0.5f, 1));
    run.Wait(2);
    EXPECT_EQ(shownMessage(), "(none)");
    // Counts toasts shown so far, including those already gone.
    EXPECT_EQ(launcher->shownCount(), 2);
}
