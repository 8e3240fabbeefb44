// The boot's loading bar and the framework's scene-change overlay, on the virtual clock.
#include <gtest/gtest.h>

#include "engine/Canvas.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "game/framework/CutSceneManager.h"
#include "game/framework/LoadingBarManager.h"

namespace tallowen {
namespace {

// Returns the log lines from position since onward whose text begins with prefix. Searching
// backwards from position 0 can match only at the very start. Passing an earlier Debug::LineCount
// limits the result to lines written after that moment.
std::vector<std::string> LinesStartingWith(const std::string& prefix, size_t since = 0) {
    std::vector<std::string> out;
    for (auto& line : Debug::LinesSince(since))
        if (line.text.rfind(prefix, 0) == 0) out.push_back(line.text);
    return out;
}

TEST(LoadingBar, EachStepSetsTheFillAndTextAndLogsItAndAGoneBarIgnoresReports) {
    engine::HeadlessRunner runner;
    GameObject* go = GameObject::CreateUI("LoadingBar");
    auto* bar = go->AddComponent<LoadingBarManager>();
    bar->progressBar = go->AddComponent<engine::Image>();
    bar->progressText = GameObject::CreateUI("Step")->AddComponent<engine::Text>();
    size_t before = Debug::LineCount();
    // The same fraction twice is not treated as a repeat: each report sets the text and writes its
    // own line.
    bar->UpdateProgress(0.75f, "Check Consent");
    bar->UpdateProgress(0.75f, "Check Notifications");
    bar->UpdateProgress(1.5f, "Past full");
    EXPECT_EQ(bar->progressBar->fillAmount, 1.5f) << "handed over unclamped";
    EXPECT_EQ(bar->progressText->text, "Past full");
    EXPECT_EQ(LinesStartingWith("LoadingBarManager: ", before),
              (std::vector<std::string>{"LoadingBarManager: 0.75 - \"Check Consent\"",
                                        "LoadingBarManager: 0.75 - \"Check Notifications\"",
                                        "LoadingBarManager: 1.5 - \"Past full\""}));
    // Destruction is complete only after the frame. Until then the bar might still answer the
    // report below.
    Object::Destroy(go);
    runner.Frame();
    before = Debug::LineCount();
    LoadingBarManager{}.UpdateProgress(0.5f, "After");  // any caller: the live bar is asked
    EXPECT_TRUE(LinesStartingWith("LoadingBarManager: ", before).empty());
}

// Registers a scene holding one named object, so finding that object proves the load has happened.
struct CutScene : ::testing::Test {
    engine::HeadlessRunner runner;
    void SetUp() override {
        SceneManager::RegisterScene("Next", [] { GameObject::Create("NextSceneObject"); });
    }
};

TEST_F(CutScene, FadesInLoadsHoldsUntilReleasedFadesOutReportsAndGoes) {
    CutSceneManager* overlay = CutSceneManager::BuildOverlay();
    auto* group = overlay->GetComponent<engine::CanvasGroup>();
    // The overlay removes itself at the end, so the test watches it through a Ref, which reads as
    // none once the object is destroyed. The raw pointers must not be used after that.
    Ref<GameObject> object = overlay->gameObject();
    overlay->PerformSceneTransition("Next", 2);
    runner.Wait(1.1);
    EXPECT_EQ(group->alpha, 1) << "about a second of fade in";
    runner.Wait(1);
    ASSERT_NE(GameObject::Find("NextSceneObject"), nullptr);
    ASSERT_TRUE(object) << "held over the new scene until released";
    EXPECT_EQ(group->alpha, 1);
    float reported = -1;
    // The callback receives the length of the whole transition, not just of the fade out: 2.1
    // seconds have passed before the release and about one more follows, hence a figure above 3.
    overlay->DoTransitionOut([&](float seconds) { reported = seconds; });
    // Halfway through the fade the alpha should be near the middle. The wide bounds leave room for
    // frame steps.
    runner.Wait(0.5);
    EXPECT_GT(group->alpha, 0.2f);
    EXPECT_LT(group->alpha, 0.8f);
    runner.Wait(0.7);
    EXPECT_FALSE(object) << "removed after the fade out";
    EXPECT_GT(reported, 3.0f);
    EXPECT_FALSE(LinesStartingWith("CutSceneManager: Scene Next loaded in ").empty());
}

TEST_F(CutScene, AReleaseBeforeTheLoadMeansNoHoldAndAnEmptyNameStartsNothing) {
    CutSceneManager* overlay = CutSceneManager::BuildOverlay();
    Ref<GameObject> object = overlay->gameObject();
    // The refused call leaves the overlay intact and usable, so the same one can run the real
    // transition below.
    overlay->PerformSceneTransition("", 1);
    EXPECT_FALSE(LinesStartingWith("CutSceneManager: Can't transition with empty scene name").empty());
    EXPECT_TRUE(LinesStartingWith("CutSceneManager: Fade In...").empty());
    // The release is remembered until the scene has loaded, and a null callback is accepted. The
    // overlay is then gone within 1.5 seconds without a second release.
    overlay->DoTransitionOut(nullptr);
    overlay->PerformSceneTransition("Next", 0.5f);
    runner.Wait(1.5);
    EXPECT_FALSE(object);
    EXPECT_NE(GameObject::Find("NextSceneObject"), nullptr);
}

}  // namespace
}  // namespace tallowen
