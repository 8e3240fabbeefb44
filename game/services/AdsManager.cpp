/*
 * Drives the game's adverts through HouseAds: it passes on the player's consent, subscribes to the
 * advert events, shows interstitial and rewarded adverts on request and sends impression data to
 * analytics. StartWithStoredConsent is the whole start in order: consent, then listeners, then the
 * SDK's own start, whose completion event asks for the first adverts. A show request parks the
 * caller's actions in member slots, and later events take them out and run them. HouseAds reports
 * through a general set of events and a per-unit set, and both are subscribed, so each step of a
 * request is acted on in chosen handlers while the others only log. ConnectSupply has an effect
 * only before HouseAds has started.
 */
#include "game/services/AdsManager.h"

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "game/framework/SaveHelper.h"
#include "game/services/DictionaryExtensionsClass.h"
#include "game/services/FirebaseManager.h"
#include "platform/HttpAdSupply.h"
#include "platform/cloud/CloudServices.h"

namespace tallowen {

using platform::AdError;
using platform::AdInfo;
using platform::HouseAds;
using platform::Placement;

namespace {

void Got(const std::string& handler, const std::string& tail = {}) {
    std::string line = "AdsManager: I got ";
    line += handler;
    line += tail;
    Debug::Log(line);
}

// The tail forms of the handlers' lines.
std::string WithAdInfo(const AdInfo& info) {
    return " With AdInfo " + info.ToString();
}
std::string WithError(const AdError& e) {
    return " With Error " + e.ToString();
}
std::string WithErrorAndAdInfo(const AdError& e, const AdInfo& info) {
    return " With Error " + e.ToString() + " And AdInfo " + info.ToString();
}
std::string WithPlacement(const Placement& p, const AdInfo& info) {
    return " With Placement" + p.ToString() + "And AdInfo " + info.ToString();
}
// Code 5 with description "x" gives ", code :  5, description : x", with a space before the colon
// and two after it. CodeNarrow gives ", code: 5, description : x". The two differ only in that
// spacing, so merging them would change the logged text.
std::string CodeWide(const AdError& e) {
    return fmt::format(", code :  {}, description : {}", e.code, e.description);
}
std::string CodeNarrow(const AdError& e) {
    return fmt::format(", code: {}, description : {}", e.code, e.description);
}
std::string ForInstance(const std::string& id) {
    return " for instance: " + id;
}
std::string ForInstanceCode(const std::string& id, const AdError& e) {
    return fmt::format(" for instance: {}, code :  {}, description : {}", id, e.code, e.description);
}
// This form and the wide one below differ from ForInstanceCode in the words "error code" as well
// as in spacing; each belongs to particular demand-only interstitial handlers.
std::string ForInstanceErrorCode(const std::string& id, const AdError& e) {
    return fmt::format(" for instance: {}, error code: {},error description : {}", id, e.code, e.description);
}
std::string ForInstanceErrorCodeWide(const std::string& id, const AdError& e) {
    return fmt::format(" for instance: {}, error code :  {},error description : {}", id, e.code,
                       e.description);
}
std::string Value(bool v) {
    return ", value = " + TextOf(v);
}

// Reports a request that found no advert ready, with the advert's type as its one parameter.
// Without a FirebaseManager the report is dropped, and the caller's flow goes on as usual.
void SendAdNotAvailable(const char* type) {
    if (FirebaseManager* fm = FirebaseManager::Instance()) {
        AnalyticsParameters p;
        p.Set("Type", type);
        fm->SendEvent_AdNotAvailableToShow(p);
    }
}

}  // namespace

// Paired with OnDestroy, which gives up the place taken here.
void AdsManager::Awake() {
    BecomeInstance();
}

void AdsManager::OnDestroy() {
    LeaveInstance();
}

// ---- Consent and meta data

ConsentStatus AdsManager::GetConsentStatus() {
    // A stored number other than the two known answers counts as NotDetermined, so an unexpected
    // value does not read as consent.
    int32_t stored = SaveHelper::GetInt(SaveHelper::KEY_USERCONSENT);
    if (stored == static_cast<int32_t>(ConsentStatus::Denied)) return ConsentStatus::Denied;
    if (stored == static_cast<int32_t>(ConsentStatus::Given)) return ConsentStatus::Given;
    return ConsentStatus::NotDetermined;
}

bool AdsManager::IsPrivacyConsentGiven() {
    // The key must exist as well: whatever GetInt hands back for a missing key cannot then pass
    // for a given consent.
    return SaveHelper::Contains(SaveHelper::KEY_USERCONSENT) && GetConsentStatus() == ConsentStatus::Given;
}

void AdsManager::SetDataPrivacyConsents(bool targetted) {
    // One answer drives both consent flags, while the child, device and family flags are sent as
    // false. The answer is then saved, which is what lets StartWithStoredConsent apply it again at
    // the next start.
    SetMetaData(targetted, targetted, false, false, false);
    SaveHelper::Set(SaveHelper::KEY_USERCONSENT,
                    static_cast<int32_t>(targetted ? ConsentStatus::Given : ConsentStatus::Denied));
}

void AdsManager::SetMetaData(bool gdprConsent, bool crpaConsent, bool isDirectedToChild, bool isDeviceOptOut,
                             bool listedAsGoogleFamilty) {
    // Only passes the flags on and stores nothing, so it can be used before the player has
    // answered. The sale flag is the inverse of its argument: crpaConsent false sends do_not_sell
    // as true.
    Debug::Log("AdsManager: SetMetaData");
    HouseAds::SetConsent(gdprConsent);
    // A player who did not agree to personalised adverts has not agreed to their data being sold.
    HouseAds::SetMetaData("do_not_sell", TextOf(!crpaConsent));
    HouseAds::SetMetaData("is_child_directed", TextOf(isDirectedToChild));
    // The same child flag goes out under a second key, so the two keys have to change together.
    HouseAds::SetMetaData("NuvelAds_coppa", TextOf(isDirectedToChild));
    HouseAds::SetMetaData("is_deviceid_optout", TextOf(isDeviceOptOut));
    HouseAds::SetMetaData("Google_Family_Self_Certified_SDKS", TextOf(listedAsGoogleFamilty));
}

// ---- Start

void AdsManager::Init() {
    Debug::Log(fmt::format("AdsManager: Use {} {}", HouseAds::kName, Application::engineVersion()));
    // Listeners go in before the SDK starts. The completion event asks for the first adverts, so
    // if it were raised before its listener was added, those loads would not be requested.
    RegisterCallbacks();
    InitServices();
}

void AdsManager::InitServices() {
    Debug::Log(std::string("AdsManager: ") + HouseAds::kInitCallName);
    HouseAds::Init(appKey);
}

void AdsManager::StartWithStoredConsent() {
    // A stored answer is applied again, which also writes the same answer back. With no answer
    // yet, the strictest consent values are sent but not saved, so the status stays NotDetermined
    // and the player can still be asked.
    if (GetConsentStatus() != ConsentStatus::NotDetermined)
        SetDataPrivacyConsents(IsPrivacyConsentGiven());
    else
        SetMetaData(false, false, false, false, false);
    // Comes last so that HouseAds already holds the consent and meta data when it starts.
    Init();
}

// Ties each HouseAds event to the handler of the matching name. Nothing here removes a listener
// again, so this is meant to run once per manager; a second run could make one event call its
// handler twice.
void AdsManager::RegisterCallbacks() {
    // Captured by each listener in place of a bare pointer. The listeners stay with HouseAds after
    // this object is gone, and the check on self.get() turns such late events into no-ops.
    Ref<AdsManager> self(this);
    // Each subscription calls the handler of that name while this manager lives.
    auto on = [self](auto member) {
        // The inner lambda takes any argument list, so one maker serves handlers with no arguments
        // as well as those taking an id and an error. The arguments are passed on as lvalues,
        // which suits handlers that take values or const references.
        return [self, member](auto&&... args) {
            if (AdsManager* m = self.get()) (m->*member)(args...);
        };
    };
    // The general set. For a rewarded advert, its handlers are the ones that end the request after
    // a close and pay the reward.
    auto& g = HouseAds::events();
    g.onSdkInitializationCompletedEvent.AddListener(on(&AdsManager::SdkInitializationCompletedEvent));

    g.onRewardedVideoAdOpenedEvent.AddListener(on(&AdsManager::RewardedVideoAdOpenedEvent));
    g.onRewardedVideoAdClosedEvent.AddListener(on(&AdsManager::RewardedVideoAdClosedEvent));
    g.onRewardedVideoAvailabilityChangedEvent.AddListener(
        on(&AdsManager::RewardedVideoAvailabilityChangedEvent));
    g.onRewardedVideoAdStartedEvent.AddListener(on(&AdsManager::RewardedVideoAdStartedEvent));
    g.onRewardedVideoAdEndedEvent.AddListener(on(&AdsManager::RewardedVideoAdEndedEvent));
    g.onRewardedVideoAdRewardedEvent.AddListener(on(&AdsManager::RewardedVideoAdRewardedEvent));
    g.onRewardedVideoAdShowFailedEvent.AddListener(on(&AdsManager::RewardedVideoAdShowFailedEvent));
    g.onRewardedVideoAdClickedEvent.AddListener(on(&AdsManager::RewardedVideoAdClickedEvent));

    // The demand-only events carry an instance id. Their handlers only log, so they neither run
    // nor clear a waiting action.
    g.onRewardedVideoAdOpenedDemandOnlyEvent.AddListener(
        on(&AdsManager::RewardedVideoAdOpenedDemandOnlyEvent));
    g.onRewardedVideoAdClosedDemandOnlyEvent.AddListener(
        on(&AdsManager::RewardedVideoAdClosedDemandOnlyEvent));
    g.onRewardedVideoAdLoadedDemandOnlyEvent.AddListener(
        on(&AdsManager::RewardedVideoAdLoadedDemandOnlyEvent));
    g.onRewardedVideoAdRewardedDemandOnlyEvent.AddListener(
        on(&AdsManager::RewardedVideoAdRewardedDemandOnlyEvent));
    g.onRewardedVideoAdShowFailedDemandOnlyEvent.AddListener(
        on(&AdsManager::RewardedVideoAdShowFailedDemandOnlyEvent));
    g.onRewardedVideoAdClickedDemandOnlyEvent.AddListener(
        on(&AdsManager::RewardedVideoAdClickedDemandOnlyEvent));
    g.onRewardedVideoAdLoadFailedDemandOnlyEvent.AddListener(
        on(&AdsManager::RewardedVideoAdLoadFailedDemandOnlyEvent));

    g.onOfferwallClosedEvent.AddListener(on(&AdsManager::OfferwallClosedEvent));
    g.onOfferwallOpenedEvent.AddListener(on(&AdsManager::OfferwallOpenedEvent));
    g.onOfferwallShowFailedEvent.AddListener(on(&AdsManager::OfferwallShowFailedEvent));
    g.onOfferwallAdCreditedEvent.AddListener(on(&AdsManager::OfferwallAdCreditedEvent));
    g.onGetOfferwallCreditsFailedEvent.AddListener(on(&AdsManager::GetOfferwallCreditsFailedEvent));
    g.onOfferwallAvailableEvent.AddListener(on(&AdsManager::OfferwallAvailableEvent));

    g.onInterstitialAdReadyEvent.AddListener(on(&AdsManager::InterstitialAdReadyEvent));
    g.onInterstitialAdLoadFailedEvent.AddListener(on(&AdsManager::InterstitialAdLoadFailedEvent));
    g.onInterstitialAdShowSucceededEvent.AddListener(on(&AdsManager::InterstitialAdShowSucceededEvent));
    g.onInterstitialAdShowFailedEvent.AddListener(on(&AdsManager::InterstitialAdShowFailedEvent));
    g.onInterstitialAdClickedEvent.AddListener(on(&AdsManager::InterstitialAdClickedEvent));
    g.onInterstitialAdOpenedEvent.AddListener(on(&AdsManager::InterstitialAdOpenedEvent));
    g.onInterstitialAdClosedEvent.AddListener(on(&AdsManager::InterstitialAdClosedEvent));

    g.onInterstitialAdReadyDemandOnlyEvent.AddListener(on(&AdsManager::InterstitialAdReadyDemandOnlyEvent));
    g.onInterstitialAdLoadFailedDemandOnlyEvent.AddListener(
        on(&AdsManager::InterstitialAdLoadFailedDemandOnlyEvent));
    g.onInterstitialAdShowFailedDemandOnlyEvent.AddListener(
        on(&AdsManager::InterstitialAdShowFailedDemandOnlyEvent));
    g.onInterstitialAdClickedDemandOnlyEvent.AddListener(
        on(&AdsManager::InterstitialAdClickedDemandOnlyEvent));
    g.onInterstitialAdOpenedDemandOnlyEvent.AddListener(on(&AdsManager::InterstitialAdOpenedDemandOnlyEvent));
    g.onInterstitialAdClosedDemandOnlyEvent.AddListener(on(&AdsManager::InterstitialAdClosedDemandOnlyEvent));

    g.onBannerAdLoadedEvent.AddListener(on(&AdsManager::BannerAdLoadedEvent));
    g.onBannerAdLoadFailedEvent.AddListener(on(&AdsManager::BannerAdLoadFailedEvent));
    g.onBannerAdClickedEvent.AddListener(on(&AdsManager::BannerAdClickedEvent));
    g.onBannerAdScreenPresentedEvent.AddListener(on(&AdsManager::BannerAdScreenPresentedEvent));
    g.onBannerAdScreenDismissedEvent.AddListener(on(&AdsManager::BannerAdScreenDismissedEvent));
    g.onBannerAdLeftApplicationEvent.AddListener(on(&AdsManager::BannerAdLeftApplicationEvent));

    // The impression handler runs on the SDK's thread and needs no manager.
    HouseAds::AddImpressionDataReadyListener(&AdsManager::ImpressionDataReadyEvent);

    // The per-unit set for rewarded adverts. Of its handlers only the failed show touches the
    // request; closing and rewarding are acted on in the general set.
    auto& r = HouseAds::rewardedVideoEvents();
    r.onAdOpenedEvent.AddListener(on(&AdsManager::ReardedVideoOnAdOpenedEvent));
    r.onAdClosedEvent.AddListener(on(&AdsManager::ReardedVideoOnAdClosedEvent));
    r.onAdAvailableEvent.AddListener(on(&AdsManager::ReardedVideoOnAdAvailable));
    r.onAdUnavailableEvent.AddListener(on(&AdsManager::ReardedVideoOnAdUnavailable));
    r.onAdShowFailedEvent.AddListener(on(&AdsManager::ReardedVideoOnAdShowFailedEvent));
    r.onAdRewardedEvent.AddListener(on(&AdsManager::ReardedVideoOnAdRewardedEvent));
    r.onAdClickedEvent.AddListener(on(&AdsManager::ReardedVideoOnAdClickedEvent));

    // The per-unit set for interstitials. Here the closed handler runs the end action, while the
    // general closed handler asks for the next advert, so both subscriptions are needed.
    auto& i = HouseAds::interstitialEvents();
    i.onAdReadyEvent.AddListener(on(&AdsManager::InterstitialOnAdReadyEvent));
    i.onAdLoadFailedEvent.AddListener(on(&AdsManager::InterstitialOnAdLoadFailed));
    i.onAdOpenedEvent.AddListener(on(&AdsManager::InterstitialOnAdOpenedEvent));
    i.onAdClickedEvent.AddListener(on(&AdsManager::InterstitialOnAdClickedEvent));
    i.onAdShowSucceededEvent.AddListener(on(&AdsManager::InterstitialOnAdShowSucceededEvent));
    i.onAdShowFailedEvent.AddListener(on(&AdsManager::InterstitialOnAdShowFailedEvent));
    i.onAdClosedEvent.AddListener(on(&AdsManager::InterstitialOnAdClosedEvent));

    auto& b = HouseAds::bannerEvents();
    b.onAdLoadedEvent.AddListener(on(&AdsManager::BannerOnAdLoadedEvent));
    b.onAdLoadFailedEvent.AddListener(on(&AdsManager::BannerOnAdLoadFailedEvent));
    b.onAdClickedEvent.AddListener(on(&AdsManager::BannerOnAdClickedEvent));
    b.onAdScreenPresentedEvent.AddListener(on(&AdsManager::BannerOnAdScreenPresentedEvent));
    b.onAdScreenDismissedEvent.AddListener(on(&AdsManager::BannerOnAdScreenDismissedEvent));
    b.onAdLeftApplicationEvent.AddListener(on(&AdsManager::BannerOnAdLeftApplicationEvent));
}

// ---- Show flows

void AdsManager::ShowInterstitialAdsIfPossible(Action readyToShow, Action endAction,
                                               Action /*rewardAction*/) {
    // The third action is ignored, as an interstitial pays no reward. The end action runs once the
    // advert has closed or failed to show, or before this method returns when none is ready.
    Debug::Log("AdsManager: Show Interstitials ads if possible");
    // Stored before the show call, so that an event raised during that call already finds it.
    // There is one slot: a new request replaces an end action that is still waiting.
    interstitialEndAction = std::move(endAction);
    if (HouseAds::IsInterstitialReady()) {
        // Runs only when an advert is ready, just before it is shown. A caller cannot count on it,
        // whereas the end action also covers the path without an advert.
        if (readyToShow) readyToShow();
        HouseAds::ShowInterstitial();
        return;
    }
    // Nothing will be shown, so no closed event will come to finish the request; it is reported
    // and finished on the spot.
    SendAdNotAvailable("Interstitial");
    Callback_InterstitialEndAction();
}

void AdsManager::ShowRewardedAdsIfPossible(Action readyToShow, Action endAction, Action rewardAction) {
    Debug::Log("AdsManager: Show Rewarded ads if possible");
    // Both slots are filled before the show call because the close and the reward arrive as
    // separate events, each emptying its own slot.
    rewardedEndAction = std::move(endAction);
    rewardedSuccessAction = std::move(rewardAction);
    if (HouseAds::IsRewardedVideoAvailable()) {
        if (readyToShow) readyToShow();
        HouseAds::ShowRewardedVideo();
        return;
    }
    // With no advert available both actions run at once, the end action first and the reward
    // action second. A show that was tried and failed is different: it drops the reward action.
    SendAdNotAvailable("Rewarded");
    Callback_RewardedEndAction();
    Callback_RewardedSuccessAction();
}

bool AdsManager::IsInterstitialAdAvailable() {
    return HouseAds::IsInterstitialReady();
}

bool AdsManager::IsRewardedAdAvailable() {
    return HouseAds::IsRewardedVideoAvailable();
}

// The slot is emptied before the action runs: an action that asks for the next advert fills it anew.
void AdsManager::Callback_InterstitialEndAction() {
    // The local copy owns the action while it runs, so refilling the slot from inside the action
    // cannot destroy the callable being executed.
    Action a = std::move(interstitialEndAction);
    // Set explicitly because a move alone need not leave the slot empty, and an action left behind
    // could run again on the next event.
    interstitialEndAction = nullptr;
    if (a) a();
}

// Same take, clear, run order as for the interstitial. It touches only the end slot, so a reward
// event that arrives after the close still finds its own action. An empty slot makes the call do
// nothing.
void AdsManager::Callback_RewardedEndAction() {
    Action a = std::move(rewardedEndAction);
    rewardedEndAction = nullptr;
    if (a) a();
}

// Called when the reward event arrives and when no advert was available. Clearing the slot first
// means a repeated reward event does not pay the same request twice.
void AdsManager::Callback_RewardedSuccessAction() {
    Action a = std::move(rewardedSuccessAction);
    rewardedSuccessAction = nullptr;
    if (a) a();
}

// ---- General set

void AdsManager::SdkInitializationCompletedEvent() {
    Got("SdkInitializationCompletedEvent");
    _isInitialized = true;
    // The first load of both kinds waits for this event. Later interstitials are requested as each
    // one closes; this file makes no further load request for rewarded adverts.
    HouseAds::LoadInterstitial();
    HouseAds::LoadRewardedVideo();
}

void AdsManager::RewardedVideoAdOpenedEvent() {
    Got("RewardedVideoAdOpenedEvent");
}

// Finishes the request whether or not a reward came. The reward slot is left alone, and the next
// rewarded request overwrites whatever is still in it.
void AdsManager::RewardedVideoAdClosedEvent() {
    Got("RewardedVideoAdClosedEvent");
    Callback_RewardedEndAction();
}

// The value is only logged. The show flow asks HouseAds for availability at the moment of the
// request and does not rely on the last reported change.
void AdsManager::RewardedVideoAvailabilityChangedEvent(bool value) {
    Got("RewardedVideoAvailabilityChangedEvent", Value(value));
}

void AdsManager::RewardedVideoAdStartedEvent() {
    Got("RewardedVideoAdStartedEvent");
}

void AdsManager::RewardedVideoAdEndedEvent() {
    Got("RewardedVideoAdEndedEvent");
}

// The placement's amount and name go to the log only; what the player receives is decided by the
// action the requester passed in.
void AdsManager::RewardedVideoAdRewardedEvent(const Placement& placement) {
    Got("RewardedVideoAdRewardedEvent",
        fmt::format(", amount = {} name = {}", placement.rewardAmount, placement.rewardName));
    Callback_RewardedSuccessAction();
}

// A failed show ends the request without its reward, so the requester's waiting popup closes.
void AdsManager::RewardedVideoAdShowFailedEvent(const AdError& error) {
    Got("RewardedVideoAdShowFailedEvent", CodeWide(error));
    // Dropped before the end action runs, not after: that action may ask for another rewarded
    // advert, and clearing later would wipe the new request's reward.
    rewardedSuccessAction = nullptr;
    Callback_RewardedEndAction();
}

void AdsManager::RewardedVideoAdClickedEvent(const Placement& placement) {
    Got("RewardedVideoAdClickedEvent", ", name = " + placement.rewardName);
}

// This and the other demand-only rewarded handlers only log, with the instance id to tell the
// units apart.
void AdsManager::RewardedVideoAdOpenedDemandOnlyEvent(const std::string& instanceId) {
    Got("RewardedVideoAdOpenedDemandOnlyEvent", ForInstance(instanceId));
}
void AdsManager::RewardedVideoAdClosedDemandOnlyEvent(const std::string& instanceId) {
    Got("RewardedVideoAdClosedDemandOnlyEvent", ForInstance(instanceId));
}
void AdsManager::RewardedVideoAdLoadedDemandOnlyEvent(const std::string& instanceId) {
    Got("RewardedVideoAdLoadedDemandOnlyEvent", ForInstance(instanceId));
}
void AdsManager::RewardedVideoAdRewardedDemandOnlyEvent(const std::string& instanceId) {
    Got("RewardedVideoAdRewardedDemandOnlyEvent", ForInstance(instanceId));
}
void AdsManager::RewardedVideoAdShowFailedDemandOnlyEvent(const std::string& instanceId,
                                                          const AdError& error) {
    Got("RewardedVideoAdShowFailedDemandOnlyEvent", ForInstanceCode(instanceId, error));
}
void AdsManager::RewardedVideoAdClickedDemandOnlyEvent(const std::string& instanceId) {
    Got("RewardedVideoAdClickedDemandOnlyEvent", ForInstance(instanceId));
}
void AdsManager::RewardedVideoAdLoadFailedDemandOnlyEvent(const std::string& instanceId,
                                                          const AdError& error) {
    Got("RewardedVideoAdLoadFailedDemandOnlyEvent", ForInstanceCode(instanceId, error));
}

void AdsManager::OfferwallClosedEvent() {
    Got("OfferwallClosedEvent");
}
void AdsManager::OfferwallOpenedEvent() {
    Got("OfferwallOpenedEvent");
}
void AdsManager::OfferwallShowFailedEvent(const AdError& error) {
    Got("OfferwallShowFailedEvent", CodeWide(error));
}
void AdsManager::OfferwallAdCreditedEvent(const std::map<std::string, int64_t>& credits) {
    // A missing key gives empty text and not 0, so the log tells "not reported" from "none". With
    // only credits = 5 the line ends in "current credits = 5 totalCredits = ".
    auto text = [&](const char* key) {
        auto it = credits.find(key);
        return it == credits.end() ? std::string() : std::to_string(it->second);
    };
    Got("OfferwallAdCreditedEvent",
        ", current credits = " + text("credits") + " totalCredits = " + text("totalCredits"));
}
void AdsManager::GetOfferwallCreditsFailedEvent(const AdError& error) {
    Got("GetOfferwallCreditsFailedEvent", CodeWide(error));
}
void AdsManager::OfferwallAvailableEvent(bool value) {
    Got("OfferwallAvailableEvent", Value(value));
}

void AdsManager::InterstitialAdReadyEvent() {
    Got("InterstitialAdReadyEvent");
}
// A failed load is logged and not retried from here; this file requests interstitials after the
// SDK has started and after one has closed.
void AdsManager::InterstitialAdLoadFailedEvent(const AdError& error) {
    Got("InterstitialAdLoadFailedEvent", CodeNarrow(error));
}
void AdsManager::InterstitialAdShowSucceededEvent() {
    Got("InterstitialAdShowSucceededEvent");
}
// A failed show ends the request, so the requester's waiting popup closes.
void AdsManager::InterstitialAdShowFailedEvent(const AdError& error) {
    Got("InterstitialAdShowFailedEvent", CodeWide(error));
    // The per-unit failure handler makes the same call. The slot is emptied by the first of them,
    // so the other does nothing unless a new request has filled it in between.
    Callback_InterstitialEndAction();
}
void AdsManager::InterstitialAdClickedEvent() {
    Got("InterstitialAdClickedEvent");
}
void AdsManager::InterstitialAdOpenedEvent() {
    Got("InterstitialAdOpenedEvent");
}
// Asks for the next interstitial so that one can be ready for a later request. The requester's end
// action is not run here but in InterstitialOnAdClosedEvent.
void AdsManager::InterstitialAdClosedEvent() {
    Got("InterstitialAdClosedEvent");
    HouseAds::LoadInterstitial();
}

// The demand-only interstitial handlers only log too; none of them loads an advert or ends a
// request.
void AdsManager::InterstitialAdReadyDemandOnlyEvent(const std::string& instanceId) {
    Got("InterstitialAdReadyDemandOnlyEvent", ForInstance(instanceId));
}
void AdsManager::InterstitialAdLoadFailedDemandOnlyEvent(const std::string& instanceId,
                                                         const AdError& error) {
    Got("InterstitialAdLoadFailedDemandOnlyEvent", ForInstanceErrorCode(instanceId, error));
}
void AdsManager::InterstitialAdShowFailedDemandOnlyEvent(const std::string& instanceId,
                                                         const AdError& error) {
    Got("InterstitialAdShowFailedDemandOnlyEvent", ForInstanceErrorCodeWide(instanceId, error));
}
void AdsManager::InterstitialAdClickedDemandOnlyEvent(const std::string& instanceId) {
    Got("InterstitialAdClickedDemandOnlyEvent", ForInstance(instanceId));
}
void AdsManager::InterstitialAdOpenedDemandOnlyEvent(const std::string& instanceId) {
    Got("InterstitialAdOpenedDemandOnlyEvent", ForInstance(instanceId));
}
void AdsManager::InterstitialAdClosedDemandOnlyEvent(const std::string& instanceId) {
    Got("InterstitialAdClosedDemandOnlyEvent", ForInstance(instanceId));
}

// Banner events change no state in this class, neither here nor in the per-unit set further down.
void AdsManager::BannerAdLoadedEvent() {
    Got("BannerAdLoadedEvent");
}
void AdsManager::BannerAdLoadFailedEvent(const AdError& error) {
    Got("BannerAdLoadFailedEvent", CodeNarrow(error));
}
void AdsManager::BannerAdClickedEvent() {
    Got("BannerAdClickedEvent");
}
void AdsManager::BannerAdScreenPresentedEvent() {
    Got("BannerAdScreenPresentedEvent");
}
void AdsManager::BannerAdScreenDismissedEvent() {
    Got("BannerAdScreenDismissedEvent");
}
void AdsManager::BannerAdLeftApplicationEvent() {
    Got("BannerAdLeftApplicationEvent");
}

// Logs the impression, then turns the fields of its JSON text into analytics parameters of
// matching types. It uses no member of the manager, and must stay that way, because it is
// registered without the liveness check the other handlers get.
void AdsManager::ImpressionDataReadyEvent(const platform::ImpressionData& impressionData) {
    Got("ImpressionDataReadyEvent ToString(): ", impressionData.ToString());
    Got("ImpressionDataReadyEvent allData: ", impressionData.allData);
    // The last argument turns exceptions off, so malformed text gives a discarded value. That
    // value fails the object test below, as does valid JSON of another shape, such as an array.
    auto json = nlohmann::ordered_json::parse(impressionData.allData, nullptr, false);
    if (!json.is_object()) return;  // unreadable: nothing is sent
    AnalyticsParameters parameters;
    for (auto& [key, value] : json.items()) {
        // The library counts unsigned numbers as integers too and parses non-negative ones as
        // unsigned, so the two need separate tests: -3 is taken here and 42 by the next branch. A
        // value of 9223372036854775808 is one past the int64_t maximum, so it skips that branch's
        // cast, which would change it, and is passed on as a JSON node, as are nulls, arrays and
        // nested objects.
        if (value.is_number_integer() && !value.is_number_unsigned())
            parameters.Set(key, value.get<int64_t>());
        else if (value.is_number_unsigned() && value.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX))
            parameters.Set(key, static_cast<int64_t>(value.get<uint64_t>()));
        else if (value.is_number_float())
            parameters.Set(key, value.get<double>());
        else if (value.is_string())
            parameters.Set(key, value.get<std::string>());
        else if (value.is_boolean())
            parameters.Set(key, value.get<bool>());
        else
            parameters.Set(key, nlohmann::ordered_json(value));  // the reader's own node
    }
    // Without a FirebaseManager the event is dropped, though both log lines have been written by
    // then.
    if (FirebaseManager* fm = FirebaseManager::Instance()) fm->SendEvent_AdImpression(parameters);
}

// ---- Per-unit sets

void AdsManager::ReardedVideoOnAdOpenedEvent(const AdInfo& adInfo) {
    Got("ReardedVideoOnAdOpenedEvent", WithAdInfo(adInfo));
}
// Log only: the general closed event already runs the end action for rewarded adverts.
void AdsManager::ReardedVideoOnAdClosedEvent(const AdInfo& adInfo) {
    Got("ReardedVideoOnAdClosedEvent", WithAdInfo(adInfo));
}
void AdsManager::ReardedVideoOnAdAvailable(const AdInfo& adInfo) {
    Got("ReardedVideoOnAdAvailable", WithAdInfo(adInfo));
}
void AdsManager::ReardedVideoOnAdUnavailable() {
    Got("ReardedVideoOnAdUnavailable");
}
void AdsManager::ReardedVideoOnAdShowFailedEvent(const AdError& error, const AdInfo& adInfo) {
    Got("ReardedVideoOnAdShowFailedEvent", WithErrorAndAdInfo(error, adInfo));
    // Same order as in the general failure handler: the reward goes first, so that a request made
    // by the end action keeps its own.
    rewardedSuccessAction = nullptr;
    Callback_RewardedEndAction();
}
// Log only, as the general reward event pays out. Running the reward action here as well would tie
// one payment to two events.
void AdsManager::ReardedVideoOnAdRewardedEvent(const Placement& placement, const AdInfo& adInfo) {
    Got("ReardedVideoOnAdRewardedEvent", WithPlacement(placement, adInfo));
}
void AdsManager::ReardedVideoOnAdClickedEvent(const Placement& placement, const AdInfo& adInfo) {
    Got("ReardedVideoOnAdClickedEvent", WithPlacement(placement, adInfo));
}

void AdsManager::InterstitialOnAdReadyEvent(const AdInfo& adInfo) {
    Got("InterstitialOnAdReadyEvent", WithAdInfo(adInfo));
}
void AdsManager::InterstitialOnAdLoadFailed(const AdError& error) {
    Got("InterstitialOnAdLoadFailed", WithError(error));
}
void AdsManager::InterstitialOnAdOpenedEvent(const AdInfo& adInfo) {
    Got("InterstitialOnAdOpenedEvent", WithAdInfo(adInfo));
}
void AdsManager::InterstitialOnAdClickedEvent(const AdInfo& adInfo) {
    Got("InterstitialOnAdClickedEvent", WithAdInfo(adInfo));
}
void AdsManager::InterstitialOnAdShowSucceededEvent(const AdInfo& adInfo) {
    Got("InterstitialOnAdShowSucceededEvent", WithAdInfo(adInfo));
}
// Ends the request just as the general failure handler does, so whichever of the two events
// arrives first releases the requester.
void AdsManager::InterstitialOnAdShowFailedEvent(const AdError& error, const AdInfo& adInfo) {
    Got("InterstitialOnAdShowFailedEvent", WithErrorAndAdInfo(error, adInfo));
    Callback_InterstitialEndAction();
}
void AdsManager::InterstitialOnAdClosedEvent(const AdInfo& adInfo) {
    Got("InterstitialOnAdClosedEvent", WithAdInfo(adInfo));
    // The normal end of an interstitial request: this is the one closed handler that runs the
    // requester's end action.
    Callback_InterstitialEndAction();
}

void AdsManager::BannerOnAdLoadedEvent(const AdInfo& adInfo) {
    Got("BannerOnAdLoadedEvent", WithAdInfo(adInfo));
}
void AdsManager::BannerOnAdLoadFailedEvent(const AdError& error) {
    Got("BannerOnAdLoadFailedEvent", WithError(error));
}
void AdsManager::BannerOnAdClickedEvent(const AdInfo& adInfo) {
    Got("BannerOnAdClickedEvent", WithAdInfo(adInfo));
}
void AdsManager::BannerOnAdScreenPresentedEvent(const AdInfo& adInfo) {
    Got("BannerOnAdScreenPresentedEvent", WithAdInfo(adInfo));
}
void AdsManager::BannerOnAdScreenDismissedEvent(const AdInfo& adInfo) {
    Got("BannerOnAdScreenDismissedEvent", WithAdInfo(adInfo));
}
void AdsManager::BannerOnAdLeftApplicationEvent(const AdInfo& adInfo) {
    Got("BannerOnAdLeftApplicationEvent", WithAdInfo(adInfo));
}

void AdsManager::ConnectSupply(const std::string& servicesUrl) {
    // The source of adverts can be chosen only before HouseAds has started; after that, or with an
    // empty address, the call leaves everything as it is.
    if (servicesUrl.empty() || platform::HouseAds::isStarted()) return;
    std::string why;
    // On failure the reason is written to why, which the error line below prints, and no supply is
    // set.
    if (platform::HttpAdSupply::ValidBaseUrl(servicesUrl, &why)) {
        auto supply = std::make_shared<platform::HttpAdSupply>(servicesUrl);
        platform::HouseAds::SetSupply(supply);
        // Adverts come from wherever the game's services moved (the shared ones replaced).
        static int moved = 0;
        // The id is static, so it outlives this call and is shared by all managers. Removing the
        // listener of an earlier call first leaves at most one in place, the one for the newest
        // supply.
        platform::cloud::CloudServices::RemoveServicesChangedListener(moved);
        moved = platform::cloud::CloudServices::AddServicesChangedListener(
            [weak = std::weak_ptr<platform::HttpAdSupply>(supply)](const std::string& now) {
                // The listener holds the supply weakly, so it does not keep a replaced one alive;
                // once that supply is gone, a change of address does nothing here.
                if (auto s = weak.lock()) s->SetBaseUrl(now);
            });
    } else
        Debug::LogError("AdsManager: " + why + "; the built-in house adverts are served instead");
}

}  // namespace tallowen
