// Game's advert gates and consent gate, on the game scene with and without an ads manager.
#include <gtest/gtest.h>

#include "game/duel/Menu.h"
#include "game/framework/PopupManager.h"
#include "game/services/AdsManager.h"
#include "game/services/NuvelServicesManager.h"
#include "tests/scenarios/GameSceneFixture.h"

using namespace tallowen;
using tallowen::test::GameSceneFixture;

namespace {
struct Gates : GameSceneFixture {
    int successes = 0;
    std::function<void()> Success() {
        return [this] { ++successes; };
    }
};
}  // namespace

TEST_F(Gates, RemoteSwitchesOffBypassWithTheirLines) {
    LaunchWelcomed();
    LogCapture log;
    game->ShowRewardedAdIfAvailable(Success());
    EXPECT_TRUE(log.Has("Game: ShowRewardedAdIfAvailable is bypassed as its false in remote config"));
    EXPECT_EQ(successes, 1);
    game->ShowRewardedAdIfAvailable(nullptr);  // no action given: only the line
    game->ShowInterstitialAdIfAvailable();
    EXPECT_TRUE(log.Has("Game: ShowInterstitialAdIfAvailable is bypassed as its false in remote config"));
}

// Switched on but with no advert to show: no waiting popup, and the caller of the rewarded gate is
// never held back, with or without an ads manager.
TEST_F(Gates, SwitchedOnWithoutAnAdvertTheCallerGoesOn) {
    LaunchWelcomed();
    NuvelServicesManager::Instance()->BOOL_ENABLE_CUSTOMIZEAPPLY_AD = true;
    NuvelServicesManager::Instance()->BOOL_ENABLE_GAMEEND_AD = true;
    LogCapture log;
    game->ShowRewardedAdIfAvailable(Success());
    EXPECT_EQ(successes, 1);
    GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    game->ShowRewardedAdIfAvailable(Success());
    EXPECT_EQ(successes, 2);
    game->ShowInterstitialAdIfAvailable();
    runner.Frame();
    EXPECT_EQ(CountNamed("AdsWaitingPopup"), 0);
    EXPECT_FALSE(PopupManager::Instance()->adsWaitingPopup);
    EXPECT_FALSE(log.Contains("bypassed"));
}

TEST_F(Gates, ConsentIsAskedOnlyWhileNotDetermined) {
    LaunchWelcomed();
    int ends = 0;
    game->CheckUserConsent([&] { ++ends; });  // no ads manager: nothing to ask
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(CountNamed("AdsConsentPopup"), 0);

    GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    LogCapture log;
    game->CheckUserConsent([&] { ++ends; });
    ASSERT_EQ(CountNamed("AdsConsentPopup"), 1);
    EXPECT_EQ(ends, 1);  // waits for the answer
    Click("Canvas/AdsConsentPopup/Random");
    EXPECT_TRUE(log.Has("Set Ads Personalization False"));
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_USERCONSENT), 1);
    runner.Wait(0.5);

    game->CheckUserConsent([&] { ++ends; });  // answered: at once, no popup
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(CountNamed("AdsConsentPopup"), 0);
}

TEST(MenuViews, AnItemInBothViewsFollowsTheLaterSwitch) {
    GameObject* root = GameObject::CreateUI("Menu");
    auto* menu = root->AddComponent<Menu>();
    auto item = [&](const char* name) -> Transform* {
        return GameObject::CreateUI(name, root->transform())->transform();
    };
    Transform *play = item("Play"), *both = item("Both"), *back = item("Back");
    menu->fullMenuItems = {play, both};
    menu->playItems = {both, back};
    menu->ShowFullMenuItems();
    EXPECT_TRUE(play->gameObject()->activeSelf());
    EXPECT_FALSE(both->gameObject()->activeSelf());
    EXPECT_FALSE(back->gameObject()->activeSelf());
    menu->ShowPlayItems();
    EXPECT_FALSE(play->gameObject()->activeSelf());
    EXPECT_TRUE(both->gameObject()->activeSelf());
    EXPECT_TRUE(back->gameObject()->activeSelf());
}
