#pragma once
// The house-ads mediation SDK: the game's own stand-in for an ads network. It starts with an
// application key, keeps a consent flag and privacy meta data (key and text pairs), loads
// interstitials and rewarded videos from an AdSupply, answers readiness queries, shows an advert
// full screen over the game (HouseAdsScreen) and opens its test-suite screen.
//
// Threads. Every call below is main-thread only. Loads, the start handshake and impression reports
// run on the SDK's own thread; their results come back through the main-thread queue, and every
// notification is raised on the main thread at the frame loop's next turn, never inside the call
// that caused it. The one exception is impression data: those listeners run on the SDK's thread, as
// the real networks deliver it, so they must touch nothing but thread-safe services.
//
// Nothing survives a launch: consent and meta data live in memory until the process ends (the game
// hands them over again at each start). The SDK keeps one advert of each kind at a time; a shown or
// failed advert is used up and the next one must be loaded.
//
// The SDK's objects (its dispatcher and screens) live in the engine's world and are kept across
// scene loads; when the world is cleared (Engine::Reset) the SDK forgets everything, listeners too.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Listeners.h"
#include "platform/AdSupply.h"

namespace platform {

// What the SDK knows of one advert unit; its text form goes to logs.
struct AdInfo {
    std::string adUnit;        // "interstitial", "rewarded_video", "banner"
    std::string adNetwork;     // "house"
    std::string instanceName;  // the supply's creative id
    std::string auctionId;
    double revenue = 0;
    std::string ToString() const;
};

struct AdError {
    int code = 0;
    std::string description;
    std::string ToString() const;
};

struct Placement {
    std::string name;
    std::string rewardName;
    int rewardAmount = 0;
    std::string ToString() const;
};

// One impression: its raw JSON object text and a readable form of it.
struct ImpressionData {
    std::string allData;
    std::string ToString() const;
};

// Error codes of the SDK's records.
namespace AdErrorCode {
constexpr int NoFill = 1001;
constexpr int LoadFailed = 1002;
constexpr int NoAdvertLoaded = 1003;
constexpr int ShowFailed = 1004;
constexpr int AdvertOnScreen = 1005;
constexpr int NotStarted = 1006;
constexpr int LoadInProgress = 1007;
}  // namespace AdErrorCode

// The general notification set: one notification per advert kind and step, without ad-information
// records. Offerwall, banner and by-instance notifications exist for listeners written against a
// full network; the house supply has no offerwall, banners or instances, so they never fire here.
struct HouseAdsEvents {
    engine::Listeners<> onSdkInitializationCompletedEvent;

    engine::Listeners<> onRewardedVideoAdOpenedEvent;
    engine::Listeners<> onRewardedVideoAdClosedEvent;
    engine::Listeners<bool> onRewardedVideoAvailabilityChangedEvent;
    engine::Listeners<> onRewardedVideoAdStartedEvent;
    engine::Listeners<> onRewardedVideoAdEndedEvent;
    engine::Listeners<Placement> onRewardedVideoAdRewardedEvent;
    engine::Listeners<AdError> onRewardedVideoAdShowFailedEvent;
    engine::Listeners<Placement> onRewardedVideoAdClickedEvent;

    engine::Listeners<std::string> onRewardedVideoAdOpenedDemandOnlyEvent;
    engine::Listeners<std::string> onRewardedVideoAdClosedDemandOnlyEvent;
    engine::Listeners<std::string> onRewardedVideoAdLoadedDemandOnlyEvent;
    engine::Listeners<std::string> onRewardedVideoAdRewardedDemandOnlyEvent;
    engine::Listeners<std::string, AdError> onRewardedVideoAdShowFailedDemandOnlyEvent;
    engine::Listeners<std::string> onRewardedVideoAdClickedDemandOnlyEvent;
    engine::Listeners<std::string, AdError> onRewardedVideoAdLoadFailedDemandOnlyEvent;

    engine::Listeners<> onOfferwallClosedEvent;
    engine::Listeners<> onOfferwallOpenedEvent;
    engine::Listeners<AdError> onOfferwallShowFailedEvent;
    engine::Listeners<std::map<std::string, int64_t>> onOfferwallAdCreditedEvent;
    engine::Listeners<AdError> onGetOfferwallCreditsFailedEvent;
    engine::Listeners<bool> onOfferwallAvailableEvent;

    engine::Listeners<> onInterstitialAdReadyEvent;
    engine::Listeners<AdError> onInterstitialAdLoadFailedEvent;
    engine::Listeners<> onInterstitialAdShowSucceededEvent;
    engine::Listeners<AdError> onInterstitialAdShowFailedEvent;
    engine::Listeners<> onInterstitialAdClickedEvent;
    engine::Listeners<> onInterstitialAdOpenedEvent;
    engine::Listeners<> onInterstitialAdClosedEvent;

    engine::Listeners<std::string> onInterstitialAdReadyDemandOnlyEvent;
    engine::Listeners<std::string, AdError> onInterstitialAdLoadFailedDemandOnlyEvent;
    engine::Listeners<std::string, AdError> onInterstitialAdShowFailedDemandOnlyEvent;
    engine::Listeners<std::string> onInterstitialAdClickedDemandOnlyEvent;
    engine::Listeners<std::string> onInterstitialAdOpenedDemandOnlyEvent;
    engine::Listeners<std::string> onInterstitialAdClosedDemandOnlyEvent;

    engine::Listeners<> onBannerAdLoadedEvent;
    engine::Listeners<AdError> onBannerAdLoadFailedEvent;
    engine::Listeners<> onBannerAdClickedEvent;
    engine::Listeners<> onBannerAdScreenPresentedEvent;
    engine::Listeners<> onBannerAdScreenDismissedEvent;
    engine::Listeners<> onBannerAdLeftApplicationEvent;
};

// The per-unit sets: their notifications carry the advert's ad-information record.
struct RewardedVideoUnitEvents {
    engine::Listeners<AdInfo> onAdOpenedEvent;
    engine::Listeners<AdInfo> onAdClosedEvent;
    engine::Listeners<AdInfo> onAdAvailableEvent;
    engine::Listeners<> onAdUnavailableEvent;
    engine::Listeners<AdError, AdInfo> onAdShowFailedEvent;
    engine::Listeners<Placement, AdInfo> onAdRewardedEvent;
    engine::Listeners<Placement, AdInfo> onAdClickedEvent;
};

struct InterstitialUnitEvents {
    engine::Listeners<AdInfo> onAdReadyEvent;
    engine::Listeners<AdError> onAdLoadFailedEvent;
    engine::Listeners<AdInfo> onAdOpenedEvent;
    engine::Listeners<AdInfo> onAdClickedEvent;
    engine::Listeners<AdInfo> onAdShowSucceededEvent;
    engine::Listeners<AdError, AdInfo> onAdShowFailedEvent;
    engine::Listeners<AdInfo> onAdClosedEvent;
};

struct BannerUnitEvents {
    engine::Listeners<AdInfo> onAdLoadedEvent;
    engine::Listeners<AdError> onAdLoadFailedEvent;
    engine::Listeners<AdInfo> onAdClickedEvent;
    engine::Listeners<AdInfo> onAdScreenPresentedEvent;
    engine::Listeners<AdInfo> onAdScreenDismissedEvent;
    engine::Listeners<AdInfo> onAdLeftApplicationEvent;
};

// Where an advert kind stands, as the test suite shows it.
enum class AdFillState { NotLoaded, Loading, Ready, NoFill, LoadError, Showing };
const char* NameOf(AdFillState state);

class HouseAds {
public:
    static constexpr const char* kName = "HouseAds";
    static constexpr const char* kVersion = "1.0";
    // Names of the calls, as the game writes them in its diagnostics.
    static constexpr const char* kInitCallName = "HouseAds::Init";
    static constexpr const char* kInterstitialReadyCallName = "HouseAds::IsInterstitialReady";
    static constexpr const char* kRewardedAvailableCallName = "HouseAds::IsRewardedVideoAvailable";

    static HouseAdsEvents& events();
    static RewardedVideoUnitEvents& rewardedVideoEvents();
    static InterstitialUnitEvents& interstitialEvents();
    static BannerUnitEvents& bannerEvents();
    // Impression listeners run on the SDK's thread; adding and removing are safe from any thread.
    static int AddImpressionDataReadyListener(std::function<void(ImpressionData)> listener);
    static void RemoveImpressionDataReadyListener(int id);

    // Consent for personalised adverts (false until set) and the privacy meta data; a key set again
    // keeps its place and takes the new value.
    static void SetConsent(bool consent);
    static bool consent();
    static void SetMetaData(const std::string& key, const std::string& value);
    static std::vector<std::pair<std::string, std::string>> metaData();

    // Where adverts come from; set before Init. The default is an InProcessAdSupply.
    static void SetSupply(std::shared_ptr<AdSupply> supply);
    static std::shared_ptr<AdSupply> supply();

    // Starts the SDK with the application key (9 lowercase hexadecimal characters). The start
    // completes on the SDK's thread; onSdkInitializationCompletedEvent follows on the main thread.
    // A malformed key or a supply that refuses it is logged and leaves the SDK unstarted. A second
    // Init while started or starting is logged and ignored.
    static void Init(const std::string& appKey);
    static bool isStarted();      // Init accepted the key
    static bool isInitialized();  // the start completed

    static void LoadInterstitial();
    static bool IsInterstitialReady();
    static void ShowInterstitial(const std::string& placement = "DefaultInterstitial");
    static void LoadRewardedVideo();
    static bool IsRewardedVideoAvailable();
    static void ShowRewardedVideo(const std::string& placement = "DefaultRewardedVideo");

    static AdFillState fillState(AdKind kind);
    // The application key with all but its last three characters hidden, for screens and logs.
    static std::string MaskedAppKey();

    // Opens the test-suite screen (works before the start too: it shows what the SDK knows).
    static void LaunchTestSuite();

    // Runs on a virtual clock (headless, tests): each call that hands work to the SDK's thread waits
    // for it to finish, at most 5 s, so a run sees the same frames every time. The work still runs
    // on the SDK's thread and its results still arrive at the next turn of the main-thread queue.
    static void SetSettleEachCall(bool settle);
    // Tests: waits until the SDK's thread has nothing left to do, at most `seconds` of real time.
    static bool WaitIdle(double seconds = 5);
    // Forgets everything: state, listeners, supply; closes the screens. Tests and the world's clear.
    static void Reset();

    // The advert screen reports here (main thread).
    static void AdvertClicked(AdKind kind);
    static void AdvertWatchedToEnd(AdKind kind);
    static void AdvertClosed(AdKind kind);
};

}  // namespace platform
