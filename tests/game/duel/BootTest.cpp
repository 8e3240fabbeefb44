// The boot's failure path and the connectivity checker's probes, in one process on the virtual clock.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/Canvas.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "game/duel/Boot.h"
#include "game/framework/LoadingBarManager.h"
#include "game/scenes/PopupTemplates.h"
#include "game/services/ConnectivityChecker.h"
#include "support/LoopbackHttpServer.h"

namespace tallowen {
namespace {

// Matches any part of any line kept so far. A test that needs a new occurrence of the same text
// takes Debug::LineCount first and searches LinesSince instead.
bool Logged(const std::string& text) {
    for (auto& line : Debug::Lines())
        if (line.text.find(text) != std::string::npos) return true;
    return false;
}

// The probe settings are static and would leak into the next test. Restoring them in a destructor
// also covers an ASSERT that leaves the test early.
struct ProbeAddress {
    explicit ProbeAddress(const std::string& url) { ConnectivityChecker::probeAddress = url; }
    ~ProbeAddress() {
        ConnectivityChecker::probeAddress.clear();
        // Reset here as well, so a test may shorten the timeout while this object lives without
        // restoring it.
        ConnectivityChecker::probeTimeoutSeconds = 5;
    }
};

// Frames until `done`, for at most 30 real seconds (room for a slow, sanitised build): probes
// finish on a worker thread.
template <class F>
bool FramesUntil(engine::HeadlessRunner& runner, F done) {
    // Real time, because the runner's own clock is virtual and says nothing about how long a
    // worker thread has had.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        runner.Frame();
        // Gives worker threads real time to finish between frames, which would otherwise race
        // ahead of them.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct BootFixture : ::testing::Test {
    engine::HeadlessRunner runner;
    testsupport::LoopbackHttpServer page;
    void SetUp() override { page.Set("/", {200, "", "ok"}); }
    // A boot scene with no services manager in it: the services step fails at once.
    Boot* BuildWithoutServices() {
        // The popup service is present although the services manager is not, so the failed step
        // has something to show its retry popup with.
        AddPopupService(GameObject::Create("PopupManager"));
        GameObject* canvas = GameObject::CreateUI("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<LoadingBarManager>();
        GameObject* go = GameObject::CreateUI("Boot", canvas->transform());
        auto* boot = go->AddComponent<Boot>();
        boot->failedPopupTemplate = BootFailedTemplate();
        return boot;
    }
};

TEST_F(BootFixture, AFailedStepShowsARetryThatRunsTheBootAgainFromTheStart) {
    ProbeAddress probe(page.Url("/"));
    BuildWithoutServices();
    ASSERT_TRUE(FramesUntil(runner, [] { return Logged("Boot: the start-up stopped"); }));
    runner.Wait(0.5);
    std::string why;
    ASSERT_TRUE(runner.Click("Canvas/Boot/BootFailedPopup/RetryButton", &why)) << why;
    EXPECT_TRUE(Logged("Boot: Retrying the start-up"));
    // Taken after the click, so the line from the first failure cannot satisfy the search for the
    // second.
    size_t before = Debug::LineCount();
    ASSERT_TRUE(FramesUntil(runner, [&] {
        for (auto& line : Debug::LinesSince(before))
            if (line.text.find("Boot: the start-up stopped") != std::string::npos) return true;
        return false;
    }));
    bool restarted = false;
    // The whole line must match: progress 0 with this label marks a run from the beginning, not
    // one resumed at the failed step.
    for (auto& line : Debug::LinesSince(before))
        restarted |= line.text == "LoadingBarManager: 0 - \"Starting Systems\"";
    EXPECT_TRUE(restarted) << "the retry runs from the connectivity check on";
    EXPECT_FALSE(Logged("Check Updates"));
}

TEST_F(BootFixture, AProbeThatNeverAnswersTimesOutAsOffline) {
    // Listening but never accepting: the connection is made and no answer ever comes.
    uint16_t port = 0;
    // The kernel completes connections for a listening socket by itself, so the probe connects
    // although nothing here calls accept.
    int fd = tallowen::test::ListenOnLoopback(&port, 4);
    ASSERT_GE(fd, 0);
    ProbeAddress probe("http://127.0.0.1:" + std::to_string(port) + "/");
    ConnectivityChecker::probeTimeoutSeconds = 0.3f;
    int answers = 0;
    // Starts as true so that the false expected below can only have come from the callback.
    bool result = true;
    ConnectivityChecker::Instance()->PerformConnectivityCheck([&](bool online) {
        ++answers;
        result = online;
    });
    EXPECT_TRUE(FramesUntil(runner, [&] { return answers > 0; }));
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(result);
    EXPECT_TRUE(Logged("ConnectivityChecker: result is False"));
    ::close(fd);
}

TEST_F(BootFixture, OfflineResultsOpenOneDialogAndTheQueueRunsAtTheNextOnlineProbe) {
    testsupport::LoopbackHttpServer flaky;  // 404 until it gets a page
    ProbeAddress probe(flaky.Url("/"));
    GameObject::CreateUI("Canvas")->AddComponent<Canvas>();
    auto* checker = GameObject::Create("ConnectivityChecker")->AddComponent<ConnectivityChecker>();
    checker->lostConnectivityDialogTemplate = NoInternetDialogTemplate();
    int ran = 0, answers = 0;
    checker->PerformConnectivityCheck([&](bool online) {
        ++answers;
        // Queued from inside the first offline result; it must stay queued until a later probe
        // succeeds.
        if (!online) checker->AddPendingAction([&] { ++ran; });
    });
    ASSERT_TRUE(FramesUntil(runner, [&] { return answers == 1; }));
    // A second offline result, this time with no callback, to show that it does not open another
    // dialog over the first.
    checker->PerformConnectivityCheck(nullptr);
    ASSERT_TRUE(FramesUntil(runner, [&] {
        return !checker->isInternetAvailable && Debug::LineCount() > 0 && Logged("Game: Is Not Connected");
    }));
    runner.Wait(0.5);
    int dialogs = 0;
    // Each comparison adds 0 or 1, so a duplicate dialog would give 2.
    for (auto& child : GameObject::Find("Canvas")->children()) dialogs += child->name() == "NoInternetDialog";
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(checker->isPopupOpen);
    EXPECT_EQ(ran, 0);

    // The page has to exist before the click, because the retry probes the address again.
    flaky.Set("/", {200, "", "ok"});
    std::string why;
    ASSERT_TRUE(runner.Click("Canvas/NoInternetDialog/RetryButton", &why)) << why;
    ASSERT_TRUE(FramesUntil(runner, [&] { return ran == 1; }));
    EXPECT_TRUE(Logged("Game: Is Connected"));
    EXPECT_FALSE(checker->isPopupOpen);
    EXPECT_EQ(checker->heartBeatFrequency, 6) << "the remote default replaces the first interval";
}

TEST_F(BootFixture, TheHeartbeatCountsRealTimeEvenWhenTheGameIsPaused) {
    ProbeAddress probe(page.Url("/"));
    auto* checker = GameObject::Create("ConnectivityChecker")->AddComponent<ConnectivityChecker>();
    checker->heartBeatFrequency = 1;
    // Stops scaled game time. With an interval of 1 second, the 1.2 seconds waited are enough for
    // a heartbeat only if it counts unscaled time.
    Time::SetTimeScale(0);
    size_t before = Debug::LineCount();
    runner.Wait(1.2);
    // The scale is global, so it is put back before the ASSERT below, which may leave the test
    // early.
    Time::SetTimeScale(1);
    ASSERT_TRUE(FramesUntil(runner, [&] {
        for (auto& line : Debug::LinesSince(before))
            if (line.text == "ConnectivityChecker: result is True") return true;
        return false;
    }));
}

}  // namespace
}  // namespace tallowen
