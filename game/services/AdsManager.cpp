#include "game/services/AdsManager.h"

#include "game/duel/SaveHelper.h"

namespace tallowen {

AdsManager* AdsManager::instance = nullptr;

void AdsManager::Awake() {
    instance = this;
}

void AdsManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

ConsentStatus AdsManager::GetConsentStatus() {
    int32_t stored = SaveHelper::GetInt(SaveHelper::KEY_USERCONSENT);
    if (stored == static_cast<int32_t>(ConsentStatus::Denied)) return ConsentStatus::Denied;
    if (stored == static_cast<int32_t>(ConsentStatus::Given)) return ConsentStatus::Given;
    return ConsentStatus::NotDetermined;
}

bool AdsManager::IsPrivacyConsentGiven() {
    return SaveHelper::Contains(SaveHelper::KEY_USERCONSENT) && GetConsentStatus() == ConsentStatus::Given;
}

void AdsManager::SetDataPrivacyConsents(bool targetted) {
    SaveHelper::Set(SaveHelper::KEY_USERCONSENT,
                    static_cast<int32_t>(targetted ? ConsentStatus::Given : ConsentStatus::Denied));
}

void AdsManager::ShowInterstitialAdsIfPossible(Action /*readyToShow*/, Action endAction,
                                               Action /*rewardAction*/) {
    if (endAction) endAction();
}

void AdsManager::ShowRewardedAdsIfPossible(Action /*readyToShow*/, Action endAction, Action rewardAction) {
    if (endAction) endAction();
    if (rewardAction) rewardAction();
}

}  // namespace tallowen
