#pragma once
// The adverts and the player's advert consent. Only what the game scene calls is here so far, and
// without an ads network behind it every advert is "not available": the show calls end at once.
// No scene builds one yet, so Instance() stays nullptr and the advert gates skip the ads call.
#include <cstdint>
#include <functional>

#include "game/GameCommon.h"

namespace tallowen {

// The stored advert consent (save key "UserConsent").
enum class ConsentStatus : int32_t { NotDetermined = 0, Denied = 1, Given = 2 };

class AdsManager : public Component {
public:
    using Action = std::function<void()>;

    static AdsManager* instance;
    static AdsManager* Instance() { return instance; }

    // The answer stored under "UserConsent"; anything outside the three values reads as not determined.
    ConsentStatus GetConsentStatus();
    bool IsPrivacyConsentGiven();
    // Stores Given for personalised adverts, Denied otherwise.
    void SetDataPrivacyConsents(bool targetted);

    // readyToShow just before an advert shows and endAction once it is closed; with no advert to
    // show only endAction, at once (and, for the rewarded one, rewardAction right after it).
    void ShowInterstitialAdsIfPossible(Action readyToShow, Action endAction, Action rewardAction);
    void ShowRewardedAdsIfPossible(Action readyToShow, Action endAction, Action rewardAction);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tallowen
