// The five toasts: each one's template, title and message, where and how long it shows, and queued
// toasts one after another.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Canvas.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/scenes/ToastTemplates.h"
#include "game/services/NotificationManager.h"

namespace tallowen {
namespace {

// Shows toasts through the real NotificationManager and its launcher on a headless canvas and
// reads them back from the canvas's children. SetUp must create the canvas before the manager and
// then run a frame, because the manager takes its launcher when it starts. Tests call a notify
// operation, compare OnScreen with the expected name, title and message, and move time on with
// Wait. The two tests without the fixture build their own scenes, one with a leftover fade canvas
// and one with no launcher.
class NotificationManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject::CreateUI("Canvas")->AddComponent<Canvas>();
        BuildNotificationManager();
        run.Frame();  // the manager starts and takes its launcher
        manager = NotificationManager::Instance();
    }
    // The toast on screen: its object name, title and message; empty when none.
    struct Shown {
        std::string templ, title, message;
        bool operator==(const Shown&) const = default;
    };
    // Takes the first live child of the canvas as the toast, so nothing else may be parented to
    // that canvas.
    Shown OnScreen() {
        Transform* canvas = GameObject::Find("Canvas")->transform();
        for (int i = 0; i < canvas->childCount(); ++i) {
            GameObject* t = canvas->GetChild(i)->gameObject();
            // A toast already marked for destruction can still be listed as a child, and counting
            // it would report a toast that has ended.
            if (t->destroyPending()) continue;
            return {t->name(), t->transform()->Find("Title")->GetComponent<Text>()->text,
                    t->transform()->Find("Message")->GetComponent<Text>()->text};
        }
        // Three empty strings, which compare equal to the Shown{} that tests use for an empty
        // screen.
        return {};
    }
    HeadlessRunner run;
    NotificationManager* manager = nullptr;
};

TEST_F(NotificationManagerTest, EachOperationShowsItsRowAtTheTopForOneSecond) {
    struct Case {
        std::function<void(NotificationManager&)> op;
        Shown shown;
    };
    const Case cases[] = {
        {[](NotificationManager& n) { n.NotifyInfo_EmailIsShared(); },
         {"SuccessToast", "Success", "Email is shared"}},
        {[](NotificationManager& n) { n.NotifyInfo_EmailIsNotShared(); },
         {"ErrorToast", "Error", "Email is not shared"}},
        {[](NotificationManager& n) { n.NotifyInfo_GameIsShared(); },
         {"SuccessToast", "Success", "Game link is shared"}},
        {[](NotificationManager& n) { n.NotifyInfo_GameIsNotShared(); },
         {"ErrorToast", "Error", "Game link is not shared"}},
        {[](NotificationManager& n) { n.NotifyInfo_CustomizationIsApplied(); },
         {"SuccessToast", "Success", "Customization is applied"}},
        {[](NotificationManager& n) { n.NotifyInfo_NoOnlineGameToJoin(); },
         {"ErrorToast", "Error", "No online game to join"}},
        {[](NotificationManager& n) { n.NotifyInfo_OnlineGameNotCreated(); },
         {"ErrorToast", "Error", "Could not start an online game"}},
        {[](NotificationManager& n) { n.NotifyInfo_OpponentLeft(); },
         {"ErrorToast", "Error", "The other player left"}},
    };
    // The lines below dereference the manager, so a null one has to stop the test here.
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->notificationLauncher->canvas.get(),
              GameObject::Find("Canvas")->GetComponent<Canvas>());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.message);
        c.op(*manager);
        EXPECT_EQ(OnScreen(), c.shown);
        auto* rt = GameObject::Find("Canvas")->transform()->GetChild(0)->gameObject()->rectTransform();
        // An anchor of 0.5 across and 1 up is the middle of the canvas's top edge.
        EXPECT_EQ(rt->anchorMin, Vector2(0.5f, 1));
        EXPECT_EQ(manager->notificationLauncher->animation, ToastLauncher::Animation::SlideFromTop);
        // The slide takes time beside the one second of display, so the toast is still there at
        // 1.2 s and gone at 1.7 s.
        run.Wait(1.2);  // slid in and still shown
        EXPECT_EQ(OnScreen(), c.shown);
        run.Wait(0.5);  // gone after its second
        // The empty screen matters to the next case too: a toast still showing would make the next
        // one wait in the queue, and child 0 would be the old one.
        EXPECT_EQ(OnScreen(), Shown{});
    }
}

TEST_F(NotificationManagerTest, ToastsAskedForTogetherShowOneAfterTheOther) {
    manager->NotifyInfo_GameIsShared();
    manager->NotifyInfo_CustomizationIsApplied();
    // The first toast appears within the call itself, with no frame stepped; the second is held
    // back.
    EXPECT_EQ(OnScreen().message, "Game link is shared");
    // 1.6 s is past the first toast's stay and still within the second's.
    run.Wait(1.6);
    EXPECT_EQ(OnScreen().message, "Customization is applied");
}

// As after the boot: the screen transition's fade canvas, kept across the load, is live before the
// scene's own canvas and goes once the fade is done. Toasts still show, on the scene's canvas.
TEST(NotificationManagerAfterAFade, ShowsOnTheScenesOwnCanvas) {
    HeadlessRunner run;
    // The fade canvas is made first and is still live when the manager starts, so a launcher that
    // took whichever canvas it found first could end up holding one that is about to go.
    GameObject* fade = GameObject::CreateUI("Fade");
    fade->AddComponent<Canvas>();
    DontDestroyOnLoad(fade);
    GameObject::CreateUI("Canvas")->AddComponent<Canvas>();
    BuildNotificationManager();
    run.Frame();
    Object::Destroy(fade);
    // This frame lets the destruction finish before a toast is asked for.
    run.Frame();
    LogCapture log;
    NotificationManager::Instance()->NotifyInfo_OpponentLeft();
    run.Frame();
    EXPECT_FALSE(log.Has("ToastLauncher"));
    Transform* canvas = GameObject::Find("Canvas")->transform();
    // Exactly one child proves the toast went to the scene's canvas, and guards the GetChild(0)
    // below.
    ASSERT_EQ(canvas->childCount(), 1);
    EXPECT_EQ(canvas->GetChild(0)->Find("Message")->GetComponent<Text>()->text, "The other player left");
}

TEST(NotificationManagerAlone, WithoutALauncherItLogsAndShowsNothing) {
    HeadlessRunner run;
    // The component is added bare, without BuildNotificationManager, so it finds no launcher when
    // it starts.
    auto* n = GameObject::Create("N")->AddComponent<NotificationManager>();
    run.Frame();
    LogCapture log;
    n->NotifyInfo_EmailIsShared();
    EXPECT_TRUE(log.Has("NotificationManager: toasts are not ready"));
}

}  // namespace
}  // namespace tallowen
