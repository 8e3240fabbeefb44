// The ads debug panel: its buttons over the immediate-mode GUI, the fourth only once the manager has
// seen the SDK's start complete, the font size from the screen width, and what each button asks for.
#include <gtest/gtest.h>

#include "engine/Gui.h"
#include "engine/Screen.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/ui/Text.h"
#include "game/services/AdsManager.h"
#include "game/services/FirebaseManager.h"
#include "game/services/Tests_AdsManager.h"
#include "platform/HouseAds.h"

using namespace tallowen;
using platform::HouseAds;

namespace {
struct Panel : ::testing::Test {
    engine::HeadlessRunner runner;
    AdsManager* ads = nullptr;
    void SetUp() override {
        HouseAds::SetSettleEachCall(true);
        GameObject::Create("FirebaseManager")->AddComponent<FirebaseManager>();
        platform::Analytics::ClearEvents();
        ads = GameObject::Create("AdsManager")->AddComponent<AdsManager>();
        GameObject::Create("Tests_AdsManager")->AddComponent<Tests_AdsManager>();
    }
    void TearDown() override { HouseAds::SetSettleEachCall(false); }
    static int Buttons() {
        GameObject* gui = GameObject::Find("GUI");
        int n = 0;
        if (gui)
            for (auto& c : gui->children()) n += c->activeSelf();
        return n;
    }
    void Click(const std::string& caption) {
        std::string why;
        ASSERT_TRUE(runner.Click("GUI/" + caption, &why)) << why;
        runner.Frame();
    }
};
}  // namespace

TEST_F(Panel, ThreeButtonsUntilTheManagerHasSeenTheStartThenFour) {
    runner.Frame();
    EXPECT_EQ(Buttons(), 3);
    std::string why;
    EXPECT_FALSE(runner.Click("GUI/Launch Test Suite", &why));

    // The panel's own start leaves the manager's handlers out: the fourth button stays hidden.
    LogCapture log;
    Click("Init with Meta Data");
    EXPECT_TRUE(log.Has("AdsManager: SetMetaData"));
    EXPECT_TRUE(log.Has("AdsManager: HouseAds::Init"));
    EXPECT_FALSE(log.Contains("AdsManager: Use"));
    EXPECT_EQ(HouseAds::metaData().front().second, "True");  // do_not_sell, all five arguments false
    runner.Frames(3);
    EXPECT_TRUE(HouseAds::isInitialized());
    EXPECT_EQ(Buttons(), 3);

    HouseAds::Reset();
    ads->Init();
    runner.Frames(3);
    EXPECT_EQ(Buttons(), 4);
    Click("Launch Test Suite");
    EXPECT_TRUE(log.Has("nuvel-script: launchTestSuiteButtonClicked"));
    EXPECT_NE(GameObject::Find("HouseAdsTestSuite"), nullptr);
}

TEST_F(Panel, ShowButtonsWithNothingAvailableOnlyWriteTheirLines) {
    LogCapture log;
    runner.Frame();
    Click("Show Rewarded Video");
    Click("Show Interstitial");
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{"nuvel-script: ShowRewardedVideoButtonClicked",
                                        "nuvel-script: HouseAds::IsRewardedVideoAvailable - False",
                                        "nuvel-script: ShowInterstitialButtonClicked",
                                        "nuvel-script: HouseAds::IsInterstitialReady - False"}));
    EXPECT_TRUE(platform::Analytics::Events().empty());  // no "ad_not_available"
}

TEST_F(Panel, AnAvailableInterstitialIsShownByPointer) {
    ads->Init();
    runner.Frames(3);
    ASSERT_TRUE(ads->IsInterstitialAdAvailable());
    LogCapture log;
    // Screen pixels, y up: the middle of the third row (0.35 to 0.43 of the height from the top).
    runner.Tap({270, 960 * (1 - 0.39f)});
    runner.Frames(2);
    EXPECT_TRUE(log.Has("nuvel-script: ShowInterstitialButtonClicked"));
    EXPECT_TRUE(log.Has("AdsManager: Show Interstitials ads if possible"));
    EXPECT_NE(GameObject::Find("HouseAdsScreen"), nullptr);
}

TEST_F(Panel, ButtonTextIsAFractionOfTheScreenWidth) {
    for (auto [width, size] : {std::pair{1080, 37}, std::pair{540, 18}}) {
        Screen::SetSize(width, width * 16 / 9);
        runner.Frame();
        EXPECT_EQ(GUI::skin()->button.fontSize, size) << width;
        auto* label = GameObject::Find("GUI/Show Interstitial/Text")->GetComponent<engine::Text>();
        EXPECT_EQ(label->fontSize, size);
    }
}
