// Adverts in the game scene: the scene's ads manager starts the SDK, and with the remote switch on a
// finished match shows an interstitial over the results, which follow once it is closed.
#include <gtest/gtest.h>

#include <sstream>

#include "game/framework/PopupManager.h"
#include "game/services/AdsManager.h"
#include "game/services/NuvelServicesManager.h"
#include "platform/HouseAds.h"
#include "tests/scenarios/GameSceneFixture.h"

using namespace tallowen;
using tallowen::test::GameSceneFixture;

namespace {
struct Adverts : GameSceneFixture {
    void SetUp() override {
        GameSceneFixture::SetUp();
        platform::HouseAds::SetSettleEachCall(true);
    }
    void TearDown() override { platform::HouseAds::SetSettleEachCall(false); }
};
}  // namespace

TEST_F(Adverts, AFinishedMatchWithTheSwitchOnShowsAnInterstitialThenTheResults) {
    LaunchWelcomed();
    ASSERT_NE(AdsManager::Instance(), nullptr);
    NuvelServicesManager::Instance()->BOOL_ENABLE_GAMEEND_AD = true;
    PlayTwoPlayerMatch();
    ASSERT_TRUE(Shown("HouseAdsScreen"));
    EXPECT_EQ(CountNamed("AdsWaitingPopup"), 1);
    EXPECT_EQ(CountNamed("ResultPopup"), 1);

    std::stringstream out;
    auto result = runner.RunScript(
        "wait 5.5\n"
        "click HouseAdsScreen/Close\n"
        "wait 0.5\n"
        "expect \"AdsManager: I got InterstitialOnAdClosedEvent\"\n",
        out);
    EXPECT_EQ(result.exitCode, 0) << out.str();
    EXPECT_FALSE(Shown("HouseAdsScreen"));
    EXPECT_EQ(CountNamed("AdsWaitingPopup"), 0);
    ASSERT_EQ(CountNamed("ResultPopup"), 1);
    Click("Canvas/ResultPopup/Menu");  // the results answer again
    runner.Wait(0.5);
    EXPECT_EQ(CountNamed("ResultPopup"), 0);
    EXPECT_EQ(Events("ad_impression"), 1);
}

TEST_F(Adverts, TheTargetedAdsSwitchHandsEachAnswerToTheSdk) {
    LaunchWelcomed();
    EXPECT_TRUE(platform::HouseAds::isStarted());
    EXPECT_FALSE(platform::HouseAds::consent());  // no answer yet: unpersonalised
    Click("Canvas/Menu/Settings");
    LogCapture log;
    Click("Canvas/SettingsPopup/Content/ToggleTargetedAds");  // no answer yet, so it opened off: now on
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_USERCONSENT), 2);
    EXPECT_TRUE(platform::HouseAds::consent());
    EXPECT_EQ(platform::HouseAds::metaData().front().second, "False");
    Click("Canvas/SettingsPopup/Content/ToggleTargetedAds");
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_USERCONSENT), 1);
    EXPECT_FALSE(platform::HouseAds::consent());
    EXPECT_EQ(platform::HouseAds::metaData().front().second, "True");
    EXPECT_EQ(platform::HouseAds::metaData().size(), 5u);
    EXPECT_EQ(log.Count("AdsManager: SetMetaData"), 2);
}

// The rewarded gate in front of a theme: the caller's action runs only for a video watched to the end,
// and the waiting popup closes however the advert ends, a failed show included.
TEST_F(Adverts, TheRewardedGateGrantsOnlyAWatchedVideo) {
    auto supply = std::make_shared<platform::InProcessAdSupply>();
    platform::HouseAds::SetSupply(supply);
    LaunchWelcomed();
    NuvelServicesManager::Instance()->BOOL_ENABLE_CUSTOMIZEAPPLY_AD = true;
    runner.Frames(3);
    int applied = 0;
    auto apply = [&] { ++applied; };

    game->ShowRewardedAdIfAvailable(apply);
    runner.Frame();
    ASSERT_TRUE(Shown("HouseAdsScreen"));
    EXPECT_EQ(CountNamed("AdsWaitingPopup"), 1);
    runner.Wait(3);
    Click("HouseAdsScreen/Close");
    runner.Wait(0.5);
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(CountNamed("AdsWaitingPopup"), 0);

    platform::HouseAds::LoadRewardedVideo();  // the game asks again only at the next start
    runner.Frames(2);
    game->ShowRewardedAdIfAvailable(apply);
    runner.Wait(10.2);
    Click("HouseAdsScreen/Close");
    runner.Wait(0.5);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(CountNamed("AdsWaitingPopup"), 0);

    supply->SetOutcome(platform::AdKind::Rewarded, platform::AdOutcome::ShowFailure);
    platform::HouseAds::LoadRewardedVideo();
    runner.Frames(2);
    game->ShowRewardedAdIfAvailable(apply);
    runner.Wait(0.5);
    EXPECT_FALSE(Shown("HouseAdsScreen"));
    EXPECT_EQ(CountNamed("AdsWaitingPopup"), 0);
    EXPECT_EQ(applied, 1);
}
