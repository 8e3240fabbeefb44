/*
 * Draws a column of buttons and turns each press into calls on AdsManager. The manager is looked
 * up on every pass, so the panel also draws without one: the first button then does nothing and
 * the two show buttons log "False".
 */
#include "game/services/Tests_AdsManager.h"

#include "engine/Gui.h"
#include "engine/Screen.h"
#include "game/services/AdsManager.h"

namespace tallowen {

void Tests_AdsManager::OnGUI() {
    GUI::backgroundColor = Color{0, 0, 1, 1};
    // Scales with the width and truncates: 1080 pixels give 37.
    GUI::skin()->button.fontSize = static_cast<int>(static_cast<float>(Screen::width()) * 0.035f);
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    // On a 1000 by 2000 screen, row(0.15f) starts at (100, 300) and is 800 wide and 160 high. Tops
    // 0.1 apart leave a gap of 0.02 of the height.
    auto row = [&](float top) { return Rect{0.1f * w, top * h, 0.8f * w, 0.08f * h}; };
    AdsManager* ads = AdsManager::Instance();

    if (GUI::Button(row(0.15f), "Init with Meta Data")) {
        if (ads) {
            // The meta data goes in before the services are started.
            ads->SetMetaData(false, false, false, false, false);
            ads->InitServices();
        }
    }
    if (GUI::Button(row(0.25f), "Show Rewarded Video")) {
        Debug::Log("nuvel-script: ShowRewardedVideoButtonClicked");
        if (ads && ads->IsRewardedAdAvailable())
            ads->ShowRewardedAdsIfPossible([] {}, [] {}, [] {});
        else
            Debug::Log(
                fmt::format("nuvel-script: {} - False", platform::HouseAds::kRewardedAvailableCallName));
    }
    if (GUI::Button(row(0.35f), "Show Interstitial")) {
        Debug::Log("nuvel-script: ShowInterstitialButtonClicked");
        if (ads && ads->IsInterstitialAdAvailable())
            ads->ShowInterstitialAdsIfPossible([] {}, [] {}, [] {});
        else
            Debug::Log(
                fmt::format("nuvel-script: {} - False", platform::HouseAds::kInterstitialReadyCallName));
    }
    if (ads && ads->IsInitialized()) {
        if (GUI::Button(row(0.45f), "Launch Test Suite")) {
            Debug::Log("nuvel-script: launchTestSuiteButtonClicked");
            platform::HouseAds::LaunchTestSuite();
        }
    }
}

}  // namespace tallowen
