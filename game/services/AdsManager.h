#pragma once
// The game's only contact with the ads SDK (platform/HouseAds.h): the player's advert consent and the
// privacy meta data, the SDK's start, the interstitial and rewarded show flows with their one-shot
// end and reward slots, the supply of loaded adverts, and every notification the SDK offers, each
// handled by the operation named after it. Impression data go on to analytics as "ad_impression".
//
// Threads: everything runs on the main thread except ImpressionDataReadyEvent, which the SDK calls
// on its own thread; it touches no game state (the log, the JSON reader and the analytics call).
//
// The handlers hold the manager weakly: a notification that reaches a destroyed manager does nothing.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "game/GameCommon.h"
#include "game/framework/SceneSingleton.h"
#include "platform/HouseAds.h"

namespace tallowen {

// The stored advert consent (save key "UserConsent").
enum class ConsentStatus : int32_t { NotDetermined = 0, Denied = 1, Given = 2 };

class AdsManager : public Component, public SceneSingleton<AdsManager> {
public:
    using Action = std::function<void()>;

    // The ads service's key for this game: a build setting.
    std::string appKey = "7a1e5c0b9";
    static constexpr const char* userConsentKey = "UserConsent";
    bool _isInitialized = false;
    Action interstitialEndAction;
    Action rewardedEndAction;
    Action rewardedSuccessAction;

    // ---- Consent and meta data
    // The answer stored under "UserConsent"; anything outside the three values reads as not determined.
    ConsentStatus GetConsentStatus();
    bool IsPrivacyConsentGiven();
    // Hands the answer to the SDK (consent flag and meta data) and stores Given for personalised
    // adverts, Denied otherwise.
    void SetDataPrivacyConsents(bool targetted);
    // The consent flag, then five meta-data entries in a fixed order, each "True" or "False".
    // "do_not_sell" carries the opposite of crpaConsent: without consent to sell, "True".
    void SetMetaData(bool gdprConsent, bool crpaConsent, bool isDirectedToChild, bool isDeviceOptOut,
                     bool listedAsGoogleFamilty);

    // ---- Start
    // Logs the SDK in use, subscribes every handler, starts the SDK.
    void Init();
    void RegisterCallbacks();
    void InitServices();
    // The stored answer goes to the SDK again (it keeps nothing from one launch to the next), then
    // Init. Without an answer the SDK starts unpersonalised, with "do_not_sell" set, and nothing is
    // stored: the question stays open.
    void StartWithStoredConsent();
    // Points the ads SDK at the services server at `servicesUrl` for its adverts; empty, or an
    // address it cannot use, leaves the built-in house adverts. Only before the SDK has started.
    static void ConnectSupply(const std::string& servicesUrl);

    // ---- Show flows
    // readyToShow just before an advert shows and endAction once it is closed (or its show failed);
    // with no advert ready only endAction, at once (and, for the rewarded one, rewardAction right
    // after it). The interstitial's rewardAction is not used.
    void ShowInterstitialAdsIfPossible(Action readyToShow, Action endAction, Action rewardAction);
    void ShowRewardedAdsIfPossible(Action readyToShow, Action endAction, Action rewardAction);
    bool IsInterstitialAdAvailable();
    bool IsRewardedAdAvailable();
    bool IsInitialized() const { return _isInitialized; }
    // Each calls its slot's action if one is there, then empties the slot.
    void Callback_InterstitialEndAction();
    void Callback_RewardedEndAction();
    void Callback_RewardedSuccessAction();

    // ---- Handlers of the general set
    void SdkInitializationCompletedEvent();
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool value);
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdRewardedEvent(const platform::Placement& placement);
    void RewardedVideoAdShowFailedEvent(const platform::AdError& error);
    void RewardedVideoAdClickedEvent(const platform::Placement& placement);
    void RewardedVideoAdOpenedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdClosedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdLoadedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdRewardedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdShowFailedDemandOnlyEvent(const std::string& instanceId,
                                                  const platform::AdError& error);
    void RewardedVideoAdClickedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdLoadFailedDemandOnlyEvent(const std::string& instanceId,
                                                  const platform::AdError& error);
    void OfferwallClosedEvent();
    void OfferwallOpenedEvent();
    void OfferwallShowFailedEvent(const platform::AdError& error);
    void OfferwallAdCreditedEvent(const std::map<std::string, int64_t>& credits);
    void GetOfferwallCreditsFailedEvent(const platform::AdError& error);
    void OfferwallAvailableEvent(bool value);
    void InterstitialAdReadyEvent();
    void InterstitialAdLoadFailedEvent(const platform::AdError& error);
    void InterstitialAdShowSucceededEvent();
    void InterstitialAdShowFailedEvent(const platform::AdError& error);
    void InterstitialAdClickedEvent();
    void InterstitialAdOpenedEvent();
    void InterstitialAdClosedEvent();
    void InterstitialAdReadyDemandOnlyEvent(const std::string& instanceId);
    void InterstitialAdLoadFailedDemandOnlyEvent(const std::string& instanceId,
                                                 const platform::AdError& error);
    void InterstitialAdShowFailedDemandOnlyEvent(const std::string& instanceId,
                                                 const platform::AdError& error);
    void InterstitialAdClickedDemandOnlyEvent(const std::string& instanceId);
    void InterstitialAdOpenedDemandOnlyEvent(const std::string& instanceId);
    void InterstitialAdClosedDemandOnlyEvent(const std::string& instanceId);
    void BannerAdLoadedEvent();
    void BannerAdLoadFailedEvent(const platform::AdError& error);
    void BannerAdClickedEvent();
    void BannerAdScreenPresentedEvent();
    void BannerAdScreenDismissedEvent();
    void BannerAdLeftApplicationEvent();
    // On the SDK's thread.
    static void ImpressionDataReadyEvent(const platform::ImpressionData& impressionData);

    // ---- Handlers of the per-unit sets
    void ReardedVideoOnAdOpenedEvent(const platform::AdInfo& adInfo);
    void ReardedVideoOnAdClosedEvent(const platform::AdInfo& adInfo);
    void ReardedVideoOnAdAvailable(const platform::AdInfo& adInfo);
    void ReardedVideoOnAdUnavailable();
    void ReardedVideoOnAdShowFailedEvent(const platform::AdError& error, const platform::AdInfo& adInfo);
    void ReardedVideoOnAdRewardedEvent(const platform::Placement& placement, const platform::AdInfo& adInfo);
    void ReardedVideoOnAdClickedEvent(const platform::Placement& placement, const platform::AdInfo& adInfo);
    void InterstitialOnAdReadyEvent(const platform::AdInfo& adInfo);
    void InterstitialOnAdLoadFailed(const platform::AdError& error);
    void InterstitialOnAdOpenedEvent(const platform::AdInfo& adInfo);
    void InterstitialOnAdClickedEvent(const platform::AdInfo& adInfo);
    void InterstitialOnAdShowSucceededEvent(const platform::AdInfo& adInfo);
    void InterstitialOnAdShowFailedEvent(const platform::AdError& error, const platform::AdInfo& adInfo);
    void InterstitialOnAdClosedEvent(const platform::AdInfo& adInfo);
    void BannerOnAdLoadedEvent(const platform::AdInfo& adInfo);
    void BannerOnAdLoadFailedEvent(const platform::AdError& error);
    void BannerOnAdClickedEvent(const platform::AdInfo& adInfo);
    void BannerOnAdScreenPresentedEvent(const platform::AdInfo& adInfo);
    void BannerOnAdScreenDismissedEvent(const platform::AdInfo& adInfo);
    void BannerOnAdLeftApplicationEvent(const platform::AdInfo& adInfo);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tallowen
