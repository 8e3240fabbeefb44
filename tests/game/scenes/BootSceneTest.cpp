// The whole boot scene in one process on the virtual clock, against a services server of its own on
// loopback, watched frame by frame: which frame each loading-bar step lands on, at what real time
// the transition starts, and what the boot does when a service never answers or fails.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <variant>

#include "engine/Preferences.h"
#include "engine/SceneManager.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "game/duel/Boot.h"
#include "game/framework/SaveHelper.h"
#include "game/scenes/BootScene.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/GameScenes.h"
#include "game/services/ConnectivityChecker.h"
#include "game/services/HandleAppUpdates.h"
#include "game/services/NuvelServicesManager.h"
#include "platform/Analytics.h"
#include "platform/Firebase.h"
#include "platform/HouseAds.h"
#include "platform/Permission.h"
#include "platform/ScreenTransition.h"
#include "platform/Store.h"
#include "platform/SystemDialog.h"
#include "platform/cloud/CloudTestSupport.h"
#include "tests/game/StoreTestSupport.h"

namespace tallowen {
namespace {

// One loading-bar step as the frames saw it.
struct Step {
    std::string text;  // the log line's tail: 0.6 - "Init Save"
    int frame;
    float realTime;  // unscaled clock of that frame
};

struct BootRun : platform::cloud::test::CloudTest {
    engine::HeadlessRunner runner;
    std::vector<Step> steps;
    // Counts the log lines already read. SetUp moves it past whatever the log holds, so lines from
    // before the test never become steps.
    size_t seen = 0;
    // Negative means not seen yet. Frame writes it only while it is negative, so the first
    // sighting is kept.
    float coverAt = -1;  // unscaled clock of the frame the transition's cover first showed

    // These settings are static and outlive a test, so each is put into a known state here. The
    // base goes first because the probe address below is built from its address.
    void SetUp() override {
        CloudTest::SetUp();
        test::RemovePreferencesFile();
        ConnectivityChecker::probeAddress = address + "/";
        platform::AppSettingsScreen::ResetForTests();
        platform::Permission::SetState(platform::Permission::PostNotifications,
                                       platform::PermissionState::NotAsked);
        platform::Analytics::ClearEvents();
        platform::HouseAds::SetSettleEachCall(true);
        RegisterGameScenes();
        seen = Debug::LineCount();
    }
    // Undoes the process-wide settings that SetUp or a test may have changed. An empty optional
    // lifts a forced Firebase status, which would otherwise carry over into the next test.
    void TearDown() override {
        ConnectivityChecker::probeAddress.clear();
        platform::FirebaseApp::ForceDependencyStatus(std::nullopt);
        platform::AppUpdateManager::ResetForTests();
        platform::HouseAds::SetSettleEachCall(false);
        CloudTest::TearDown();
    }

    // A launch after the first: consent answered and notifications allowed and on.
    static void AnswersStored() {
        // 2 is the stored form of a given consent, the value AdsManager reads back as
        // ConsentStatus::Given.
        engine::Preferences::SetInt(SaveHelper::KEY_USERCONSENT, 2);
        engine::Preferences::SetInt(SaveHelper::KEY_NOTIFICATIONS_ON, 1);
        // The key carries the application's version: version 1.2 would give "welcome.1.2". An
        // answer stored under another version's key would not be this one.
        engine::Preferences::SetInt("welcome." + Application::version(), 1);
        platform::Permission::SetState(platform::Permission::PostNotifications,
                                       platform::PermissionState::Granted);
    }
    void Boot() { ASSERT_TRUE(SceneManager::LoadScene(BootScene::kSceneName)); }

    // One frame, with a little real time for the services' threads; notes what it showed.
    void Frame() {
        // The engine's frame runs before the log is read, so the frame number and clock noted with
        // a step are those of the frame that wrote it.
        runner.Frame();
        // The prefix is 19 characters long with its trailing space, so substr(19) leaves just the
        // tail, such as 0.6 - "Init Save".
        for (auto& line : Debug::LinesSince(seen))
            if (line.text.rfind("LoadingBarManager: ", 0) == 0)
                steps.push_back({line.text.substr(19), Time::frameCount(), Time::unscaledTime()});
        seen = Debug::LineCount();
        if (coverAt < 0 && GameObject::Find(platform::ScreenTransition::kCoverName))
            coverAt = Time::unscaledTime();
        // Virtual time advances with each frame however fast the frames run. Without this pause
        // the boot's virtual time limits could run out before the loopback server has had time to
        // answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Frames until `done`, for at most `seconds` of real time (room for a slow, sanitised build).
    template <class F>
    bool FramesUntil(F done, double seconds = 30) {
        // The limit is on the steady clock and not on the game's, so it still ends the loop when
        // the virtual clock is paused.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before each frame: if it already holds, no frame runs, and
        // otherwise the loop stops right after the frame that fulfilled it.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Frame();
        }
        return true;
    }
    bool Reached(const std::string& text) const {
        for (auto& step : steps)
            if (step.text.find(text) != std::string::npos) return true;
        return false;
    }
    // Returns the first matching step, or null. The pointer leads into the steps vector, which
    // Frame may reallocate, so use it before running more frames.
    const Step* Find(const std::string& text) const {
        for (auto& step : steps)
            if (step.text.find(text) != std::string::npos) return &step;
        return nullptr;
    }
    // Searches all lines the log holds, not just those of the last frame, so a line written
    // several frames ago still counts.
    static bool Logged(const std::string& text) {
        for (auto& line : Debug::Lines())
            if (line.text.find(text) != std::string::npos) return true;
        return false;
    }
    static int CountLogged(const std::string& text) {
        int n = 0;
        // Adds one for each line that contains the text, however often it occurs within that line.
        for (auto& line : Debug::Lines()) n += line.text.find(text) != std::string::npos;
        return n;
    }
    static bool GameShown() { return Logged("ScreenTransition: Game shown"); }
};

TEST_F(BootRun, WithTheAnswersStoredAllReadyComesInTheFrameOfInitSave) {
    AnswersStored();
    Boot();
    ASSERT_TRUE(FramesUntil(GameShown));
    // The quotation marks belong to the search text, so only a step with exactly this label
    // matches.
    const Step* save = Find("\"Init Save\"");
    const Step* ready = Find("\"All Ready\"");
    ASSERT_TRUE(save && ready);
    EXPECT_EQ(ready->frame, save->frame) << "no question and no wait between them";
    for (auto& e : platform::Analytics::Events()) EXPECT_NE(e.name, "notification_prompt") << "nothing asked";
}

TEST_F(BootRun, WithTheGamePausedTheTransitionStillStartsAFifthOfARealSecondAfterAllReady) {
    AnswersStored();
    // A scale of zero stops the scaled clock while the unscaled one runs on. Anything in the boot
    // that waited on scaled time would never finish, and the loop below would time out.
    Time::SetTimeScale(0);
    Boot();
    ASSERT_TRUE(FramesUntil(GameShown)) << "the boot and its transition run on real time";
    const Step* ready = Find("\"All Ready\"");
    ASSERT_NE(ready, nullptr);
    // Still -1 if the cover was never seen, which would make the differences below meaningless.
    ASSERT_GE(coverAt, 0);
    // Both times are read once per frame, so the gap can exceed 0.2 s by up to two frames; with
    // frames of 0.02 s that allows 0.24 s. The lower bound gives way only to float rounding.
    EXPECT_GE(coverAt - ready->realTime, 0.2f - 1e-4f);
    EXPECT_LE(coverAt - ready->realTime, 0.2f + 2 * runner.frameSeconds());
    EXPECT_EQ(Time::time(), 0) << "the game clock never moved";
    // TearDown does not touch the time scale, so the test puts it back itself.
    Time::SetTimeScale(1);
}

TEST_F(BootRun, AnalyticsThatNeverReportsReadyIsGivenUpOnAfterTenSecondsAndTheBootGoesOn) {
    AnswersStored();
    // Forced before the scene loads, so the boot never sees another status. TearDown lifts it
    // again.
    platform::FirebaseApp::ForceDependencyStatus(platform::DependencyStatus::UnavailableMissing);
    Boot();
    ASSERT_TRUE(FramesUntil([this] { return Reached("\"Sign In\""); }));
    const Step* start = Find("\"Starting Systems\"");
    const Step* signIn = Find("\"Sign In\"");
    ASSERT_TRUE(start && signIn);
    // The wait ends on the tenth real second; the chain starts at the end of that frame, the next.
    EXPECT_NEAR(signIn->realTime - start->realTime, 10.0, 3 * runner.frameSeconds());
    EXPECT_TRUE(Logged("Boot: analytics did not report ready within 10 s; going on without it"));
    ASSERT_TRUE(FramesUntil(GameShown));
    int reports = 0;
    for (auto& e : platform::Analytics::Events()) {
        if (e.name != "boot_time") continue;
        ++reports;
        ASSERT_FALSE(e.parameters.empty());
        EXPECT_EQ(e.parameters.front().name, "firebase");
        // std::get throws if the value is not a double, so the type is checked too. The tolerance
        // is one frame, tighter than above, because this value covers the wait alone and not the
        // steps around it.
        EXPECT_NEAR(std::get<double>(e.parameters.front().value), 10.0, runner.frameSeconds());
    }
    EXPECT_EQ(reports, 1);
}

TEST_F(BootRun, AFailedConfigurationFetchOffersARetryThatCompletesTheBoot) {
    AnswersStored();
    Boot();
    // A configuration the services do not have: the fetch fails with the services' 404.
    NuvelServicesManager::Instance()->environmentID = "no-such-environment";
    ASSERT_TRUE(FramesUntil([] { return Logged("Boot: the start-up stopped"); }));
    // One more frame after the failure shows that no further step follows it.
    Frame();
    EXPECT_EQ(steps.back().text, "0.25 - \"Fetch Configs\"") << "the bar stays where it stopped";
    EXPECT_FALSE(Reached("Check Updates"));
    runner.Wait(0.5);
    // The valid name must be back before the click, or the retry would fetch the missing
    // configuration again.
    NuvelServicesManager::Instance()->environmentID = NuvelServicesManager::kDefaultEnvironmentID;
    std::string why;
    ASSERT_TRUE(runner.Click("Canvas/Boot/BootFailedPopup/RetryButton", &why)) << why;
    ASSERT_TRUE(FramesUntil(GameShown));
    EXPECT_EQ(CountLogged("Boot: analytics did not report ready"), 0)
        << "analytics, ready since the first attempt, does not hold the retry";
}

TEST_F(BootRun, TheStoresUpdateCheckRunsOnceARunFromTheBootAndItsPageStaysOverTheGame) {
    AnswersStored();
    // One above the installed code is the smallest build number that counts as newer.
    const int newer = platform::AppUpdateManager::InstalledVersionCode() + 1;
    platform::AppUpdateManager::SetPublishedBuildSource([newer] { return std::optional<int>(newer); });
    Boot();
    ASSERT_TRUE(FramesUntil([] { return platform::SystemDialog::IsOpen("UpdateScreen"); }));
    EXPECT_FALSE(GameShown()) << "the check starts with the boot";
    ASSERT_TRUE(FramesUntil(GameShown));
    runner.Wait(1);
    EXPECT_TRUE(platform::SystemDialog::IsOpen("UpdateScreen")) << "the store's page outlives the boot scene";
    EXPECT_TRUE(platform::SystemDialog::Press("UpdateScreen", "Cancel"));
    runner.Wait(1);
    // The log is counted over the boot and the game scene together, so a second check by either
    // would make this 2.
    EXPECT_EQ(CountLogged("HandleAppUpdates : "), 1) << "the game scene does not check again";
    EXPECT_EQ(platform::AppUpdateManager::updateScreensShown(), 1);
}

TEST_F(BootRun, TheGameSceneStartedDirectlyChecksForUpdatesItself) {
    // Boot is skipped, so no earlier check has run. This test publishes no newer build, hence the
    // expected answer.
    ASSERT_TRUE(SceneManager::LoadScene(GameScene::kSceneName));
    ASSERT_TRUE(FramesUntil([] { return Logged("HandleAppUpdates : No update available"); }));
}

}  // namespace
}  // namespace tallowen
