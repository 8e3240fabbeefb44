// AdsManager over the house-ads SDK: consent and meta data, the show flows and their one-shot slots,
// show failures, notifications after a slot was emptied, the handlers' lines, and impression data
// from the SDK's thread reaching analytics.
#include <gtest/gtest.h>

#include <thread>

#include "engine/backends/headless/HeadlessRunner.h"
#include "game/framework/SaveHelper.h"
#include "game/framework/SaveManager.h"
#include "game/services/AdsManager.h"
#include "game/services/FirebaseManager.h"
#include "platform/HouseAds.h"
#include "tests/game/StoreTestSupport.h"

using namespace tallowen;
using platform::AdKind;
using platform::AdOutcome;
using platform::HouseAds;

namespace {

// Each test gets a new fixture with its own supply and empty call list. Tests script the supply,
// drive the manager through the Show helpers and compare the recorded callbacks, analytics events
// and log lines.
struct AdsFixture : ::testing::Test {
    engine::HeadlessRunner runner;
    // Shared with HouseAds: the test keeps its own handle to choose outcomes and to read how many
    // loads and impressions were counted.
    std::shared_ptr<platform::InProcessAdSupply> supply = std::make_shared<platform::InProcessAdSupply>();
    AdsManager* ads = nullptr;
    // Holds the names of the callbacks in the order they ran, so one comparison checks which were
    // called, how often and in what sequence.
    std::vector<std::string> calls;

    // The old preferences go before SaveHelper::Init, so no answer from an earlier test is loaded.
    // AdsManager is created last, when saving, analytics and the ad supply are already in place.
    void SetUp() override {
        test::RemovePreferencesFile();
        GameObject::Create("SaveManager")->AddComponent<SaveManager>();
        SaveHelper::Init("test");
        GameObject::Create("FirebaseManager")->AddComponent<FirebaseManager>();
        // Cleared after FirebaseManager has been added, so an event sent while it was created is
        // not counted by a test.
        platform::Analytics::ClearEvents();
        HouseAds::SetSettleEachCall(true);
        HouseAds::SetSupply(supply);
        ads = GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    }
    void TearDown() override { HouseAds::SetSettleEachCall(false); }

    // Init, the start's completion and the two loads it asks for.
    void Start() {
        // Tests that need a particular ad outcome must set it before calling this, because the
        // first loads are asked for here.
        ads->Init();
        runner.Frames(2);
        ASSERT_TRUE(ads->IsInitialized());
    }
    // The returned action holds its own copy of the name but a bare pointer to the fixture, so it
    // must not be called after the fixture is gone.
    AdsManager::Action Note(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
    void ShowInterstitial() {
        // An interstitial is given a reward action too, so the tests can show that it is never
        // called for this kind.
        ads->ShowInterstitialAdsIfPossible(Note("ready"), Note("end"), Note("reward"));
    }
    void ShowRewarded() { ads->ShowRewardedAdsIfPossible(Note("ready"), Note("end"), Note("reward")); }
    static int Events(const std::string& name) {
        int n = 0;
        for (auto& e : platform::Analytics::Events()) n += e.name == name;
        return n;
    }
    // Later events overwrite earlier ones, so the last with this name wins. With no such event the
    // list is empty, so comparing it with a non-empty list also proves that the event was sent.
    static std::vector<platform::AnalyticsParameter> LastParameters(const std::string& name) {
        std::vector<platform::AnalyticsParameter> p;
        for (auto& e : platform::Analytics::Events())
            if (e.name == name) p = e.parameters;
        return p;
    }
    using Calls = std::vector<std::string>;
};

}  // namespace

// ---- Consent and meta data

TEST_F(AdsFixture, AFreshInstallHasNoAnswer) {
    // Not determined is a state apart from denied, yet both count as no consent in the check
    // below.
    EXPECT_EQ(ads->GetConsentStatus(), ConsentStatus::NotDetermined);
    EXPECT_FALSE(ads->IsPrivacyConsentGiven());
}

// One answer to the consent question with everything that must follow from it: the stored number,
// the status read back and the text for the SDK.
struct ConsentCase {
    const char* name;
    bool targetted;
    // 2 for a given consent and 1 for a denied one. The number is what lasts between launches, so
    // changing it would change the meaning of answers already saved.
    int32_t stored;
    ConsentStatus status;
    // The opposite of targetted: agreeing to personalised ads gives "False", refusing gives
    // "True".
    const char* doNotSell;
};

// GoogleTest finds this by argument type and prints the case's name in messages instead of the
// bytes of the struct.
void PrintTo(const ConsentCase& c, std::ostream* os) {
    *os << c.name;
}
class ConsentAnswers : public AdsFixture, public ::testing::WithParamInterface<ConsentCase> {};

TEST_P(ConsentAnswers, TheAnswerIsStoredAndHandedOverWithTheFiveEntriesInOrder) {
    const ConsentCase& c = GetParam();
    LogCapture log;
    ads->SetDataPrivacyConsents(c.targetted);
    EXPECT_TRUE(log.Has("AdsManager: SetMetaData"));
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_USERCONSENT), c.stored);
    EXPECT_EQ(ads->GetConsentStatus(), c.status);
    EXPECT_EQ(ads->IsPrivacyConsentGiven(), c.targetted);
    EXPECT_EQ(HouseAds::consent(), c.targetted);
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // The comparison is of a sequence, so order, spelling and the capitalised True and False all
    // count. Of the five entries only the first depends on the answer.
    EXPECT_EQ(HouseAds::metaData(), (Pairs{{"do_not_sell", c.doNotSell},
                                           {"is_child_directed", "False"},
                                           {"NuvelAds_coppa", "False"},
                                           {"is_deviceid_optout", "False"},
                                           {"Google_Family_Self_Certified_SDKS", "False"}}));
}

// The last argument turns each case into part of the test's name, where GoogleTest accepts only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConsentAnswers,
    ::testing::Values(ConsentCase{"personalised", true, 2, ConsentStatus::Given, "False"},
                      ConsentCase{"not_personalised", false, 1, ConsentStatus::Denied, "True"}),
    [](const ::testing::TestParamInfo<ConsentCase>& info) { return std::string(info.param.name); });

TEST_F(AdsFixture, MetaDataTextsFollowEachArgument) {
    // The first argument is inverted into do_not_sell and also becomes the consent itself: true
    // gives "False" there and consent true. The other four are passed on as they are, so the
    // single false shows up at is_deviceid_optout.
    ads->SetMetaData(true, true, true, false, true);
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(HouseAds::metaData(), (Pairs{{"do_not_sell", "False"},
                                           {"is_child_directed", "True"},
                                           {"NuvelAds_coppa", "True"},
                                           {"is_deviceid_optout", "False"},
                                           {"Google_Family_Self_Certified_SDKS", "True"}}));
    EXPECT_TRUE(HouseAds::consent());
}

TEST_F(AdsFixture, AStoredAnswerReachesTheSdkBeforeItStarts) {
    SaveHelper::Set(SaveHelper::KEY_USERCONSENT, int32_t{2});
    // The SDK is first set to the opposite, so the true read below can only come from the stored
    // answer.
    HouseAds::SetConsent(false);
    LogCapture log;
    ads->StartWithStoredConsent();
    EXPECT_TRUE(HouseAds::consent());
    auto texts = log.Texts();
    // Gives a line's position in the log. A line that was not logged gives the list's size, so
    // without the SetMetaData line the comparison below fails.
    auto at = [&](const std::string& line) {
        return std::find(texts.begin(), texts.end(), line) - texts.begin();
    };
    EXPECT_LT(at("AdsManager: SetMetaData"), at("AdsManager: HouseAds::Init"));
    // Handing the answer over must leave the stored one as it was.
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_USERCONSENT), 2);
}

TEST_F(AdsFixture, WithoutAnAnswerTheSdkStartsUnpersonalisedAndTheQuestionStaysOpen) {
    ads->StartWithStoredConsent();
    EXPECT_FALSE(HouseAds::consent());
    EXPECT_EQ(HouseAds::metaData().front(), (std::pair<std::string, std::string>{"do_not_sell", "True"}));
    // The refusal passed to the SDK is only a stand-by and is not stored. Were it saved as 1, the
    // status would read Denied and the question would count as answered.
    EXPECT_EQ(ads->GetConsentStatus(), ConsentStatus::NotDetermined);
    EXPECT_TRUE(HouseAds::isStarted());
}

// ---- Start

TEST_F(AdsFixture, InitLogsTheSdkSubscribesEveryHandlerAndLoadsOneOfEachKind) {
    LogCapture log;
    ads->Init();
    EXPECT_TRUE(log.Has("AdsManager: Use HouseAds 1.0.0"));
    EXPECT_TRUE(log.Has("AdsManager: HouseAds::Init"));
    auto& g = HouseAds::events();
    auto& r = HouseAds::rewardedVideoEvents();
    auto& i = HouseAds::interstitialEvents();
    auto& b = HouseAds::bannerEvents();
    // With one listener per event the groups add up to 41 general, 7 rewarded, 7 interstitial and
    // 6 banner events, 61 in all. A handler left out lowers the sum and one subscribed twice
    // raises it.
    int subscribed =
        g.onSdkInitializationCompletedEvent.listenerCount() + g.onRewardedVideoAdOpenedEvent.listenerCount() +
        g.onRewardedVideoAdClosedEvent.listenerCount() +
        g.onRewardedVideoAvailabilityChangedEvent.listenerCount() +
        g.onRewardedVideoAdStartedEvent.listenerCount() + g.onRewardedVideoAdEndedEvent.listenerCount() +
        g.onRewardedVideoAdRewardedEvent.listenerCount() +
        g.onRewardedVideoAdShowFailedEvent.listenerCount() + g.onRewardedVideoAdClickedEvent.listenerCount() +
        g.onRewardedVideoAdOpenedDemandOnlyEvent.listenerCount() +
        g.onRewardedVideoAdClosedDemandOnlyEvent.listenerCount() +
        g.onRewardedVideoAdLoadedDemandOnlyEvent.listenerCount() +
        g.onRewardedVideoAdRewardedDemandOnlyEvent.listenerCount() +
        g.onRewardedVideoAdShowFailedDemandOnlyEvent.listenerCount() +
        g.onRewardedVideoAdClickedDemandOnlyEvent.listenerCount() +
        g.onRewardedVideoAdLoadFailedDemandOnlyEvent.listenerCount() +
        g.onOfferwallClosedEvent.listenerCount() + g.onOfferwallOpenedEvent.listenerCount() +
        g.onOfferwallShowFailedEvent.listenerCount() + g.onOfferwallAdCreditedEvent.listenerCount() +
        g.onGetOfferwallCreditsFailedEvent.listenerCount() + g.onOfferwallAvailableEvent.listenerCount() +
        g.onInterstitialAdReadyEvent.listenerCount() + g.onInterstitialAdLoadFailedEvent.listenerCount() +
        g.onInterstitialAdShowSucceededEvent.listenerCount() +
        g.onInterstitialAdShowFailedEvent.listenerCount() + g.onInterstitialAdClickedEvent.listenerCount() +
        g.onInterstitialAdOpenedEvent.listenerCount() + g.onInterstitialAdClosedEvent.listenerCount() +
        g.onInterstitialAdReadyDemandOnlyEvent.listenerCount() +
        g.onInterstitialAdLoadFailedDemandOnlyEvent.listenerCount() +
        g.onInterstitialAdShowFailedDemandOnlyEvent.listenerCount() +
        g.onInterstitialAdClickedDemandOnlyEvent.listenerCount() +
        g.onInterstitialAdOpenedDemandOnlyEvent.listenerCount() +
        g.onInterstitialAdClosedDemandOnlyEvent.listenerCount() + g.onBannerAdLoadedEvent.listenerCount() +
        g.onBannerAdLoadFailedEvent.listenerCount() + g.onBannerAdClickedEvent.listenerCount() +
        g.onBannerAdScreenPresentedEvent.listenerCount() + g.onBannerAdScreenDismissedEvent.listenerCount() +
        g.onBannerAdLeftApplicationEvent.listenerCount() + r.onAdOpenedEvent.listenerCount() +
        r.onAdClosedEvent.listenerCount() + r.onAdAvailableEvent.listenerCount() +
        r.onAdUnavailableEvent.listenerCount() + r.onAdShowFailedEvent.listenerCount() +
        r.onAdRewardedEvent.listenerCount() + r.onAdClickedEvent.listenerCount() +
        i.onAdReadyEvent.listenerCount() + i.onAdLoadFailedEvent.listenerCount() +
        i.onAdOpenedEvent.listenerCount() + i.onAdClickedEvent.listenerCount() +
        i.onAdShowSucceededEvent.listenerCount() + i.onAdShowFailedEvent.listenerCount() +
        i.onAdClosedEvent.listenerCount() + b.onAdLoadedEvent.listenerCount() +
        b.onAdLoadFailedEvent.listenerCount() + b.onAdClickedEvent.listenerCount() +
        b.onAdScreenPresentedEvent.listenerCount() + b.onAdScreenDismissedEvent.listenerCount() +
        b.onAdLeftApplicationEvent.listenerCount();
    // When an event gets a new handler, both the sum and this total have to grow.
    EXPECT_EQ(subscribed + 1, 62);  // and the impression handler, on the SDK's thread
    runner.Frames(2);
    EXPECT_TRUE(log.Has("AdsManager: I got SdkInitializationCompletedEvent"));
    EXPECT_TRUE(ads->IsInitialized());
    // Exactly one load of each kind: the completed start asks for them, with no show request
    // needed.
    EXPECT_EQ(supply->loads(AdKind::Interstitial), 1);
    EXPECT_EQ(supply->loads(AdKind::Rewarded), 1);
    EXPECT_TRUE(ads->IsInterstitialAdAvailable());
    EXPECT_TRUE(ads->IsRewardedAdAvailable());
}

// ---- Show flows

TEST_F(AdsFixture, ARequestBeforeInitTakesTheNotReadyBranch) {
    LogCapture log;
    ShowInterstitial();
    EXPECT_TRUE(log.Has("AdsManager: Show Interstitials ads if possible"));
    // No frame has run since the request, so the end action is called within the request itself. A
    // caller must be ready for its end action to run before the show call returns.
    EXPECT_EQ(calls, (Calls{"end"}));  // at once, without readyToShow
    EXPECT_EQ(Events("ad_not_available"), 1);
    EXPECT_EQ(LastParameters("ad_not_available"),
              (std::vector{platform::AnalyticsParameter::Text("Type", "Interstitial")}));
    // The slot must be empty as well, or a later close notification would run the same end action
    // a second time.
    EXPECT_FALSE(ads->interstitialEndAction);
}

TEST_F(AdsFixture, ARewardedRequestWithNothingAvailableEndsThenRewardsAtOnce) {
    // Set before Start, so the load made there already finds no ad and the request below meets an
    // unavailable one.
    supply->SetOutcome(AdKind::Rewarded, AdOutcome::NoFill);
    Start();
    LogCapture log;
    ShowRewarded();
    EXPECT_TRUE(log.Has("AdsManager: Show Rewarded ads if possible"));
    // With no ad to show the player still gets the reward, and here the end comes before it. After
    // a watched video the order is the other way round.
    EXPECT_EQ(calls, (Calls{"end", "reward"}));
    EXPECT_EQ(LastParameters("ad_not_available"),
              (std::vector{platform::AnalyticsParameter::Text("Type", "Rewarded")}));
    // A few more frames show that neither action is repeated later.
    runner.Frames(3);
    EXPECT_EQ(calls, (Calls{"end", "reward"}));
}

TEST_F(AdsFixture, AnInterstitialEndsOnceWhenClosedAndTheNextOneIsAskedFor) {
    Start();
    LogCapture log;
    ShowInterstitial();
    EXPECT_EQ(calls, (Calls{"ready"}));
    // Time alone does not end the advert: after more than five seconds the end action still waits
    // for the close button.
    runner.Wait(5.2);
    EXPECT_EQ(calls, (Calls{"ready"}));  // still on screen
    ASSERT_TRUE(runner.Click("HouseAdsScreen/Close"));
    runner.Frames(3);
    EXPECT_EQ(calls, (Calls{"ready", "end"}));
    EXPECT_TRUE(log.Has("AdsManager: I got InterstitialAdClosedEvent"));
    // One load from the start and one after closing make two, so the next request finds an advert
    // ready.
    EXPECT_EQ(supply->loads(AdKind::Interstitial), 2);
    EXPECT_TRUE(ads->IsInterstitialAdAvailable());
    EXPECT_EQ(Events("ad_not_available"), 0);
}

TEST_F(AdsFixture, ARewardedVideoWatchedToTheEndRewardsAndEnds) {
    Start();
    ShowRewarded();
    // Long enough for the video to play out, so the reward is earned before the click. The test
    // that closes early waits only 2 seconds and gets none.
    runner.Wait(10.2);
    ASSERT_TRUE(runner.Click("HouseAdsScreen/Close"));
    runner.Frames(3);
    // The reward comes before the end, so a requester can rely on having it by the time its end
    // action runs after a watched video.
    EXPECT_EQ(calls, (Calls{"ready", "reward", "end"}));
    // Notifications that arrive after their slots were emptied call nothing.
    HouseAds::events().onRewardedVideoAdRewardedEvent.Invoke({"DefaultRewardedVideo", "theme", 1});
    // Raised by hand, with no advert on screen. Each slot is emptied when its action is called, so
    // a repeated notification cannot reward or end the same request twice.
    HouseAds::events().onRewardedVideoAdClosedEvent.Invoke();
    HouseAds::interstitialEvents().onAdClosedEvent.Invoke({});
    EXPECT_EQ(calls, (Calls{"ready", "reward", "end"}));
}

TEST_F(AdsFixture, ARewardedVideoClosedEarlyEndsWithoutReward) {
    Start();
    ShowRewarded();
    // Closing after two seconds leaves the video unfinished: the end action still runs, so the
    // requester is not left waiting, but the reward is withheld.
    runner.Wait(2);
    ASSERT_TRUE(runner.Click("HouseAdsScreen/Close"));
    runner.Frames(3);
    EXPECT_EQ(calls, (Calls{"ready", "end"}));
}

// Runs the same failure through both kinds of advert, since each has its own show call and its own
// failure notification.
struct FailureCase {
    const char* name;
    AdKind kind;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}
class ShowFailures : public AdsFixture, public ::testing::WithParamInterface<FailureCase> {};

// The requester's waiting popup closes in its end action: a failed show must call it, and only it.
TEST_P(ShowFailures, AFailedShowCallsTheEndActionOnceAndNothingElse) {
    // This outcome fails the show and not the load. The advert therefore counts as available and
    // the ready action runs before the failure is reported.
    supply->SetOutcome(GetParam().kind, AdOutcome::ShowFailure);
    Start();
    GetParam().kind == AdKind::Rewarded ? ShowRewarded() : ShowInterstitial();
    runner.Frames(3);
    EXPECT_EQ(calls, (Calls{"ready", "end"}));
    // The reward slot is emptied along with the failure. If it kept its action, a reward
    // notification for a later advert could pay out for this one.
    EXPECT_FALSE(ads->rewardedSuccessAction);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShowFailures,
                         ::testing::Values(FailureCase{"interstitial", AdKind::Interstitial},
                                           FailureCase{"rewarded", AdKind::Rewarded}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(AdsFixture, ADestroyedManagerHearsNothing) {
    // Subscribes without starting the SDK, so there are handlers for the destruction to remove.
    ads->RegisterCallbacks();
    Object::Destroy(ads->gameObject());
    // The frame lets the destruction take effect before the events are raised.
    runner.Frame();
    // Opened after the destruction, so it holds only what the two events below cause. A handler
    // still subscribed would write its line here and would run on a destroyed object.
    LogCapture log;
    HouseAds::events().onSdkInitializationCompletedEvent.Invoke();
    HouseAds::interstitialEvents().onAdClosedEvent.Invoke({});
    EXPECT_FALSE(log.Contains("AdsManager: I got"));
}

// ---- Handler lines

struct TailCase {
    // One form of log line: raise fires a single event with sample arguments, and line is the
    // complete text its handler must write. A std::function lets each case call an event with a
    // different argument list.
    const char* name;
    std::function<void()> raise;
    const char* line;
};
void PrintTo(const TailCase& c, std::ostream* os) {
    *os << c.name;
}
class HandlerLines : public AdsFixture, public ::testing::WithParamInterface<TailCase> {};

TEST_P(HandlerLines, EachTailFormIsWrittenExactly) {
    // Registering is enough for the handlers to write their lines, so the SDK is not started and
    // the log stays free of its start-up lines.
    ads->RegisterCallbacks();
    LogCapture log;
    GetParam().raise();
    // On failure all captured lines are printed, which shows the text that was written in place of
    // the expected one.
    EXPECT_TRUE(log.Has(GetParam().line)) << testing::PrintToString(log.Texts());
}

namespace {
// Sample arguments shared by the cases below. Their values appear literally in the expected lines,
// so a change here must be repeated there.
const platform::AdError kError{509, "No ads to show"};
const platform::AdInfo kInfo{"interstitial", "house", "house-1", "a1", 0};
const platform::Placement kPlacement{"DefaultRewardedVideo", "theme", 1};
}  // namespace

// The texts must match character by character, and the forms differ on purpose of the check: one
// has "code :  509" with two spaces, another "code: 509". Neighbouring string literals are joined,
// so a line break inside a text adds nothing to it.
INSTANTIATE_TEST_SUITE_P(
    Forms, HandlerLines,
    ::testing::Values(
        TailCase{"no_tail", [] { HouseAds::events().onBannerAdClickedEvent.Invoke(); },
                 "AdsManager: I got BannerAdClickedEvent"},
        TailCase{"ad_info", [] { HouseAds::interstitialEvents().onAdOpenedEvent.Invoke(kInfo); },
                 "AdsManager: I got InterstitialOnAdOpenedEvent With AdInfo AdInfo{adUnit=interstitial, "
                 "adNetwork=house, instanceName=house-1, auctionId=a1, revenue=0}"},
        TailCase{"error", [] { HouseAds::bannerEvents().onAdLoadFailedEvent.Invoke(kError); },
                 "AdsManager: I got BannerOnAdLoadFailedEvent With Error AdError{code=509, description=No "
                 "ads to show}"},
        TailCase{"error_and_ad_info",
                 [] { HouseAds::interstitialEvents().onAdShowFailedEvent.Invoke(kError, kInfo); },
                 "AdsManager: I got InterstitialOnAdShowFailedEvent With Error AdError{code=509, "
                 "description=No ads "
                 "to show} And AdInfo AdInfo{adUnit=interstitial, adNetwork=house, instanceName=house-1, "
                 "auctionId=a1, revenue=0}"},
        TailCase{"placement",
                 [] { HouseAds::rewardedVideoEvents().onAdClickedEvent.Invoke(kPlacement, kInfo); },
                 "AdsManager: I got ReardedVideoOnAdClickedEvent With "
                 "PlacementPlacement{name=DefaultRewardedVideo, "
                 "reward=theme, amount=1}And AdInfo AdInfo{adUnit=interstitial, adNetwork=house, "
                 "instanceName=house-1, auctionId=a1, revenue=0}"},
        TailCase{"wide_code", [] { HouseAds::events().onOfferwallShowFailedEvent.Invoke(kError); },
                 "AdsManager: I got OfferwallShowFailedEvent, code :  509, description : No ads to show"},
        TailCase{"narrow_code", [] { HouseAds::events().onInterstitialAdLoadFailedEvent.Invoke(kError); },
                 "AdsManager: I got InterstitialAdLoadFailedEvent, code: 509, description : No ads to show"},
        TailCase{"instance", [] { HouseAds::events().onInterstitialAdOpenedDemandOnlyEvent.Invoke("i7"); },
                 "AdsManager: I got InterstitialAdOpenedDemandOnlyEvent for instance: i7"},
        TailCase{"instance_code",
                 [] { HouseAds::events().onRewardedVideoAdLoadFailedDemandOnlyEvent.Invoke("i7", kError); },
                 "AdsManager: I got RewardedVideoAdLoadFailedDemandOnlyEvent for instance: i7, code :  509, "
                 "description : No ads to show"},
        TailCase{"instance_error_code",
                 [] { HouseAds::events().onInterstitialAdLoadFailedDemandOnlyEvent.Invoke("i7", kError); },
                 "AdsManager: I got InterstitialAdLoadFailedDemandOnlyEvent for instance: i7, error code: "
                 "509,error "
                 "description : No ads to show"},
        TailCase{"instance_wide_error_code",
                 [] { HouseAds::events().onInterstitialAdShowFailedDemandOnlyEvent.Invoke("i7", kError); },
                 "AdsManager: I got InterstitialAdShowFailedDemandOnlyEvent for instance: i7, error code :  "
                 "509,error "
                 "description : No ads to show"},
        TailCase{"boolean", [] { HouseAds::events().onOfferwallAvailableEvent.Invoke(true); },
                 "AdsManager: I got OfferwallAvailableEvent, value = True"},
        TailCase{"reward", [] { HouseAds::events().onRewardedVideoAdRewardedEvent.Invoke(kPlacement); },
                 "AdsManager: I got RewardedVideoAdRewardedEvent, amount = 1 name = theme"},
        TailCase{"reward_name", [] { HouseAds::events().onRewardedVideoAdClickedEvent.Invoke(kPlacement); },
                 "AdsManager: I got RewardedVideoAdClickedEvent, name = theme"},
        TailCase{
            "credits",
            [] {
                // The event carries named numbers, and the handler picks both out by key: 5 for
                // credits and 40 for totalCredits.
                HouseAds::events().onOfferwallAdCreditedEvent.Invoke({{"credits", 5}, {"totalCredits", 40}});
            },
            "AdsManager: I got OfferwallAdCreditedEvent, current credits = 5 totalCredits = 40"}),
    [](const ::testing::TestParamInfo<TailCase>& info) { return std::string(info.param.name); });

// ---- Impression data

TEST_F(AdsFixture, ImpressionDataFromAnotherThreadReachAnalyticsTyped) {
    LogCapture log;
    // One member for each kind of value the conversion meets: text, a fraction, a positive and a
    // negative whole number, a boolean and a nested object.
    const std::string raw =
        R"({"adUnit":"interstitial","revenue":0.25,"count":3,"big":-7,"test":true,"nested":{"a":1}})";
    // The handler is static, so it is called here without the manager, from a thread of its own as
    // the SDK would. The join ends that thread before the checks, which also keeps the captured
    // references valid while it runs.
    std::thread sdk([&] { AdsManager::ImpressionDataReadyEvent({raw}); });
    sdk.join();
    EXPECT_TRUE(log.Has("AdsManager: I got ImpressionDataReadyEvent allData: " + raw));
    EXPECT_TRUE(log.Contains(
        "AdsManager: I got ImpressionDataReadyEvent ToString(): ImpressionData{adUnit=interstitial"));
    // The nested object has no matching parameter type, so it is reported and left out. The other
    // members are still sent.
    EXPECT_TRUE(log.Has("FirebaseManager: Unsupported type in the keyvalue pair"));
    using P = platform::AnalyticsParameter;
    // Text stays text, 0.25 becomes a double, 3 and -7 become integers and true becomes the
    // integer 1. The order is that of the JSON text, and six members yield five parameters.
    EXPECT_EQ(LastParameters("ad_impression"),
              (std::vector{P::Text("adUnit", "interstitial"), P::Double("revenue", 0.25),
                           P::Integer("count", 3), P::Integer("big", -7), P::Integer("test", 1)}));
}

TEST_F(AdsFixture, UnreadableImpressionDataSendNothing) {
    // The last two kinds of mistake differ: "not json" and the cut-off object do not parse, while
    // "[1,2]" and "42" are valid JSON but not objects with named members.
    for (const char* raw : {"", "not json", "[1,2]", "{\"a\":", "42"}) {
        LogCapture log;
        AdsManager::ImpressionDataReadyEvent({raw});
        // The raw text is logged even when nothing can be read from it, so the log still shows
        // what arrived.
        EXPECT_TRUE(log.Has(std::string("AdsManager: I got ImpressionDataReadyEvent allData: ") + raw))
            << raw;
    }
    // Checked after the whole loop, so it covers every input: no event goes out, not even one
    // without parameters.
    EXPECT_EQ(Events("ad_impression"), 0);
}

TEST_F(AdsFixture, AShownAdvertSendsItsImpressionFromTheSdk) {
    Start();
    ShowInterstitial();
    // The impression arrives on the SDK's own thread, so the test waits for that to go idle before
    // counting. No frame runs in between, so the event does not depend on the main loop.
    ASSERT_TRUE(HouseAds::WaitIdle());
    EXPECT_EQ(Events("ad_impression"), 1);
    // The supply's own count matches the analytics event, one impression for one shown advert.
    EXPECT_EQ(supply->impressions(AdKind::Interstitial), 1);
}
