// The house-ads SDK: start, loads per outcome, the advert screen's countdown and close control,
// rewards only at the end, show failures, and impression data on the SDK's own thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "platform/HouseAds.h"
#include "platform/HouseAdsScreen.h"

using namespace platform;

namespace {

// The SDK started on an in-process supply, every notification written down in the order it came.
struct HouseAdsFixture : ::testing::Test {
    // Declared first, so it is built before the other members and destroyed after them. Tests
    // advance it by hand, and the SDK's notifications are checked after a frame has run.
    engine::HeadlessRunner runner;
    std::shared_ptr<InProcessAdSupply> supply = std::make_shared<InProcessAdSupply>();
    // One list for both event sets. Entries from the per-unit set begin with "unit", so a test can
    // tell which set spoke and in what order.
    std::vector<std::string> heard;

    void SetUp() override {
        HouseAds::SetSettleEachCall(true);
        HouseAds::SetSupply(supply);
        auto& g = HouseAds::events();
        // Makes a listener that ignores its arguments, so the same helper fits events of different
        // signatures. The text is captured by value because the listener outlives this call.
        auto note = [this](std::string what) { return [this, what](auto&&...) { heard.push_back(what); }; };
        g.onSdkInitializationCompletedEvent.AddListener(note("started"));
        g.onInterstitialAdReadyEvent.AddListener(note("interstitial ready"));
        g.onInterstitialAdLoadFailedEvent.AddListener(
            [this](AdError e) { heard.push_back("interstitial load failed " + std::to_string(e.code)); });
        g.onInterstitialAdOpenedEvent.AddListener(note("interstitial opened"));
        g.onInterstitialAdShowFailedEvent.AddListener(
            [this](AdError e) { heard.push_back("interstitial show failed " + std::to_string(e.code)); });
        g.onInterstitialAdClickedEvent.AddListener(note("interstitial clicked"));
        g.onInterstitialAdClosedEvent.AddListener(note("interstitial closed"));
        g.onRewardedVideoAvailabilityChangedEvent.AddListener(
            [this](bool on) { heard.push_back(on ? "rewarded available" : "rewarded unavailable"); });
        g.onRewardedVideoAdOpenedEvent.AddListener(note("rewarded opened"));
        g.onRewardedVideoAdShowFailedEvent.AddListener(
            [this](AdError e) { heard.push_back("rewarded show failed " + std::to_string(e.code)); });
        g.onRewardedVideoAdRewardedEvent.AddListener(
            [this](Placement p) { heard.push_back("rewarded " + p.rewardName); });
        g.onRewardedVideoAdClosedEvent.AddListener(note("rewarded closed"));
        auto& i = HouseAds::interstitialEvents();
        i.onAdReadyEvent.AddListener(
            [this](AdInfo info) { heard.push_back("unit ready " + info.instanceName); });
        i.onAdShowFailedEvent.AddListener([this](AdError, AdInfo) { heard.push_back("unit show failed"); });
        i.onAdClosedEvent.AddListener(note("unit closed"));
        HouseAds::rewardedVideoEvents().onAdRewardedEvent.AddListener(
            [this](Placement, AdInfo) { heard.push_back("unit rewarded"); });
    }
    // The setting is static and would otherwise carry over into later tests.
    void TearDown() override { HouseAds::SetSettleEachCall(false); }

    // Uses a key of the accepted form and runs one frame so the start can complete. A failing
    // ASSERT here returns from Start alone; the calling test goes on.
    void Start() {
        HouseAds::Init("0a1b2c3d4");
        runner.Frame();
        ASSERT_TRUE(HouseAds::isInitialized());
    }
    // The frame after the request delivers the outcome, so a caller can check notifications and
    // fill state straight away.
    void Load(AdKind kind) {
        kind == AdKind::Rewarded ? HouseAds::LoadRewardedVideo() : HouseAds::LoadInterstitial();
        runner.Frame();
    }
    // Matches the whole entry, not a part of it: looking for "rewarded closed" is not satisfied by
    // "rewarded opened" or "unit rewarded".
    bool Heard(const std::string& what) const {
        return std::find(heard.begin(), heard.end(), what) != heard.end();
    }
    static bool OnScreen(const std::string& path) { return engine::GameObject::Find(path) != nullptr; }
};

}  // namespace

TEST_F(HouseAdsFixture, NothingIsReadyBeforeTheStartAndABadKeyStartsNothing) {
    // A load before the start is answered with a failure code rather than dropped in silence, so a
    // waiting caller hears back.
    HouseAds::LoadInterstitial();
    runner.Frame();
    EXPECT_TRUE(Heard("interstitial load failed " + std::to_string(AdErrorCode::NotStarted)));
    EXPECT_FALSE(HouseAds::IsInterstitialReady());
    // Each key breaks the form in one way: no characters, capital letters, eight characters, ten
    // characters, and nine with an x among them.
    for (const char* bad : {"", "0A1B2C3D4", "0a1b2c3d", "0a1b2c3d45", "0a1b2c3dx"}) {
        HouseAds::Init(bad);
        EXPECT_FALSE(HouseAds::isStarted()) << bad;
    }
    runner.Frame();
    EXPECT_FALSE(Heard("started"));
    // Showing with nothing loaded fails in both event sets and must not put up the advert screen.
    HouseAds::ShowInterstitial();
    runner.Frame();
    EXPECT_TRUE(Heard("interstitial show failed " + std::to_string(AdErrorCode::NoAdvertLoaded)));
    EXPECT_TRUE(Heard("unit show failed"));
    EXPECT_FALSE(OnScreen("HouseAdsScreen"));
}

// One row of the load table: what the supply is told to do, then the fill state and the
// notification that must follow from it.
struct LoadCase {
    const char* name;
    AdKind kind;
    AdOutcome outcome;
    AdFillState state;
    const char* notification;
};

// Found by the test framework through the argument's type, which is why it stands in the same
// namespace as LoadCase; failures then show the name instead of raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}
class HouseAdsLoads : public HouseAdsFixture, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(HouseAdsLoads, EachOutcomeReachesItsNotificationAndFillState) {
    const LoadCase& c = GetParam();
    // The outcome has to be set before the load that it decides.
    supply->SetOutcome(c.kind, c.outcome);
    Start();
    Load(c.kind);
    EXPECT_EQ(HouseAds::fillState(c.kind), c.state);
    EXPECT_TRUE(Heard(c.notification)) << testing::PrintToString(heard);
    bool ready =
        c.kind == AdKind::Rewarded ? HouseAds::IsRewardedVideoAvailable() : HouseAds::IsInterstitialReady();
    // Readiness must agree with the fill state: after no fill or a load error there is nothing to
    // show.
    EXPECT_EQ(ready, c.state == AdFillState::Ready);
    // One request reaches the supply once; a failed load is not retried behind the caller's back.
    EXPECT_EQ(supply->loads(c.kind), 1);
}

// The last row loads normally because ShowFailure takes effect at the show, so its state is Ready.
// The row names become test names, which allow letters, digits and underscores but no spaces.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, HouseAdsLoads,
    ::testing::Values(LoadCase{"interstitial_fill", AdKind::Interstitial, AdOutcome::Fill, AdFillState::Ready,
                               "interstitial ready"},
                      LoadCase{"interstitial_no_fill", AdKind::Interstitial, AdOutcome::NoFill,
                               AdFillState::NoFill, "interstitial load failed 1001"},
                      LoadCase{"interstitial_load_error", AdKind::Interstitial, AdOutcome::LoadError,
                               AdFillState::LoadError, "interstitial load failed 1002"},
                      LoadCase{"rewarded_fill", AdKind::Rewarded, AdOutcome::Fill, AdFillState::Ready,
                               "rewarded available"},
                      LoadCase{"rewarded_no_fill", AdKind::Rewarded, AdOutcome::NoFill, AdFillState::NoFill,
                               "rewarded unavailable"},
                      LoadCase{"rewarded_show_failure_still_fills", AdKind::Rewarded, AdOutcome::ShowFailure,
                               AdFillState::Ready, "rewarded available"}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(HouseAdsFixture, AnInterstitialClosesOnlyAfterItsCountdown) {
    Start();
    Load(AdKind::Interstitial);
    HouseAds::ShowInterstitial();
    runner.Frame();
    ASSERT_TRUE(OnScreen("HouseAdsScreen"));
    EXPECT_TRUE(Heard("interstitial opened"));
    EXPECT_FALSE(HouseAds::IsInterstitialReady());  // used up
    EXPECT_FALSE(OnScreen("HouseAdsScreen/Close"));
    std::string why;
    // During the countdown the close control does not exist at all, so a click on it is refused
    // and cannot end the advert early.
    EXPECT_FALSE(runner.Click("HouseAdsScreen/Close", &why));
    runner.Wait(2);
    // Following the advert counts as a click but does not close the screen: the close control is
    // still needed below.
    ASSERT_TRUE(runner.Click("HouseAdsScreen/Card/Action", &why)) << why;
    runner.Frame();
    EXPECT_TRUE(Heard("interstitial clicked"));
    // Together with the earlier wait this makes 2 + 3.2 = 5.2 seconds on screen, by which time the
    // countdown must be over.
    runner.Wait(3.2);
    ASSERT_TRUE(runner.Click("HouseAdsScreen/Close", &why)) << why;
    runner.Frames(2);
    EXPECT_FALSE(OnScreen("HouseAdsScreen"));
    EXPECT_TRUE(Heard("interstitial closed"));
    EXPECT_TRUE(Heard("unit closed"));
    EXPECT_EQ(supply->impressions(AdKind::Interstitial), 1);
    // A shown advert is spent, so the state goes back to NotLoaded and a new load is needed before
    // the next show.
    EXPECT_EQ(HouseAds::fillState(AdKind::Interstitial), AdFillState::NotLoaded);
}

TEST_F(HouseAdsFixture, ARewardedVideoRewardsOnlyWhenWatchedToTheEnd) {
    Start();
    Load(AdKind::Rewarded);
    HouseAds::ShowRewardedVideo();
    // Three seconds is short of the end, so closing here must give no reward in either event set.
    runner.Wait(3);
    ASSERT_TRUE(runner.Click("HouseAdsScreen/Close"));  // closable at once, but forfeits
    runner.Frames(2);
    EXPECT_TRUE(Heard("rewarded closed"));
    EXPECT_FALSE(Heard("rewarded theme"));
    EXPECT_FALSE(Heard("unit rewarded"));

    // Forgets the first viewing, so the checks below cannot be met by its "rewarded closed".
    heard.clear();
    Load(AdKind::Rewarded);
    HouseAds::ShowRewardedVideo();
    // Long enough for the video to reach its end, which is what earns the reward.
    runner.Wait(10.2);
    ASSERT_TRUE(runner.Click("HouseAdsScreen/Close"));
    runner.Frames(2);
    std::vector<std::string> order;
    for (auto& h : heard)
        if (h == "rewarded theme" || h == "rewarded closed") order.push_back(h);
    // The reward has to come before the close, and each exactly once, so a game that resumes on
    // close already knows about it.
    EXPECT_EQ(order, (std::vector<std::string>{"rewarded theme", "rewarded closed"}));
    EXPECT_TRUE(Heard("unit rewarded"));
    // Both viewings count as impressions, the forfeited one included.
    EXPECT_EQ(supply->impressions(AdKind::Rewarded), 2);
}

TEST_F(HouseAdsFixture, AFailingShowIsReportedInBothSetsAndUsesTheAdvertUp) {
    supply->SetOutcome(AdKind::Interstitial, AdOutcome::ShowFailure);
    Start();
    Load(AdKind::Interstitial);
    // ShowFailure still lets the load succeed; the advert looks ready until it is shown.
    ASSERT_TRUE(HouseAds::IsInterstitialReady());
    HouseAds::ShowInterstitial();
    runner.Frame();
    EXPECT_TRUE(Heard("interstitial show failed " + std::to_string(AdErrorCode::ShowFailed)));
    EXPECT_TRUE(Heard("unit show failed"));
    EXPECT_FALSE(OnScreen("HouseAdsScreen"));
    // The failed show spends the advert although no impression is counted, so the caller must load
    // again rather than retry the same one.
    EXPECT_FALSE(HouseAds::IsInterstitialReady());
    EXPECT_EQ(supply->impressions(AdKind::Interstitial), 0);
}

TEST_F(HouseAdsFixture, ImpressionDataArriveOnTheSdkThreadAsAJsonObject) {
    const auto mainThread = std::this_thread::get_id();
    // Starts as true, so the check below passes only if the listener really ran, and on another
    // thread. It is atomic, and the text has a mutex, because that thread writes them while the
    // test thread reads.
    std::atomic<bool> onMain{true};
    std::string json;
    std::mutex m;
    HouseAds::AddImpressionDataReadyListener([&](ImpressionData d) {
        onMain = std::this_thread::get_id() == mainThread;
        std::lock_guard lock(m);
        json = d.allData;
    });
    Start();
    Load(AdKind::Interstitial);
    HouseAds::ShowInterstitial();
    // Waits for the SDK's own work to finish. No frame is run after the show, so the data must
    // arrive without help from the main loop.
    ASSERT_TRUE(HouseAds::WaitIdle());
    EXPECT_FALSE(onMain);
    std::lock_guard lock(m);
    // With exceptions turned off, bad text gives a discarded value; the assertion then fails and
    // prints the text instead of the parse throwing.
    auto parsed = nlohmann::json::parse(json, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << json;
    EXPECT_EQ(parsed["adUnit"], "interstitial");
    EXPECT_EQ(parsed["instanceName"], "house-interstitial-tallowen");
    EXPECT_TRUE(parsed["revenue"].is_number_float());
    EXPECT_EQ(parsed["sessionImpressions"], 1);
}

TEST_F(HouseAdsFixture, MetaDataKeepTheirOrderAndTheWorldsClearForgetsEverything) {
    HouseAds::SetConsent(true);
    HouseAds::SetMetaData("b", "True");
    HouseAds::SetMetaData("a", "False");
    // Setting a name again replaces its value in place: "b" keeps the first position and goes from
    // "True" to "False", with no second entry.
    HouseAds::SetMetaData("b", "False");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(HouseAds::metaData(), (Pairs{{"b", "False"}, {"a", "False"}}));
    Start();
    // Resetting the engine also clears the SDK's static state: the start, the consent, the
    // metadata and the listeners that SetUp added. Code that runs after a reset has to add its
    // listeners and start the SDK again.
    engine::Engine::Reset();
    EXPECT_FALSE(HouseAds::isStarted());
    EXPECT_FALSE(HouseAds::consent());
    EXPECT_TRUE(HouseAds::metaData().empty());
    EXPECT_EQ(HouseAds::events().onSdkInitializationCompletedEvent.listenerCount(), 0);
}
