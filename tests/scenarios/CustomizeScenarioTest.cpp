// The menu's Customise button: offline, nothing opens and nothing is sent until a later probe finds
// the phone online; online, a tapped tile repaints the live board and applying waits for a watched
// rewarded video (one closed early applies nothing), then the saved theme is on the board.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/ui/Image.h"
#include "game/duel/themes/Customize.h"
#include "game/duel/themes/ThemeTile.h"
#include "game/framework/AddressablesManager.h"
#include "game/framework/Utils.h"
#include "game/services/ConnectivityChecker.h"
#include "game/services/NuvelServicesManager.h"
#include "platform/HouseAds.h"
#include "scenarios/GameSceneFixture.h"
#include "support/LoopbackHttpServer.h"

namespace tallowen::test {
namespace {

class InstantThemes : public platform::assets::AssetProvider {
public:
    platform::assets::HandlePtr LoadAsset(const std::string&, const std::string&) override {
        auto catalogue = std::make_shared<ThemesObject>();
        return Done({catalogue});
    }
    platform::assets::HandlePtr LoadAssets(const std::string&, const std::string&,
                                           std::function<void(platform::assets::AssetPtr)>) override {
        return Done({});
    }
    static platform::assets::HandlePtr Done(std::vector<platform::assets::AssetPtr> a) {
        auto h = std::make_shared<platform::assets::AsyncOperationHandle>();
        h->Complete(std::move(a));
        return h;
    }
};

struct CustomizeScenario : GameSceneFixture {
    void TearDown() override {
        ConnectivityChecker::probeAddress.clear();
        platform::assets::Addressables::SetProvider(nullptr);
        platform::HouseAds::SetSettleEachCall(false);
    }
    // Frames in real time until the condition holds (a probe is a real request), at most 5 s.
    template <class F>
    bool FramesUntil(F done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < until) {
            runner.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // The game online (a probe that answers), the label of one theme variant answered at once and
    // not yet cached, in-process adverts that settle on each call, and the apply advert switch as given.
    void LaunchOnlineWithOneLabel(bool advertSwitch);
    std::unique_ptr<testsupport::LoopbackHttpServer> probed;
};

TEST_F(CustomizeScenario, OfflineAtOpenWaitsForALaterProbeThenOpens) {
    platform::assets::Addressables::SetProvider(std::make_shared<InstantThemes>());
    ConnectivityChecker::probeAddress = testsupport::LoopbackHttpServer::ClosedPortUrl();
    LaunchWelcomed();
    engine::LogCapture log;
    Click("Canvas/Menu/Customize");
    ASSERT_TRUE(FramesUntil([&] { return log.Contains("ConnectivityChecker: result is False"); }));
    EXPECT_FALSE(game->customize->gameObject()->activeSelf());
    EXPECT_FALSE(game->menu->gameObject()->activeSelf());  // the menu stays hidden meanwhile
    EXPECT_EQ(Events("customize_click"), 0);

    testsupport::LoopbackHttpServer online;
    online.Set("/", {});
    ConnectivityChecker::probeAddress = online.Url("/");
    ConnectivityChecker::Instance()->PerformConnectivityCheck(nullptr);
    ASSERT_TRUE(FramesUntil([&] { return game->customize->gameObject()->activeSelf(); }));
    EXPECT_EQ(Events("customize_click"), 1);
    runner.Frame();
    // An empty catalogue: the default tile alone, and the divider moved aside for the screen.
    ASSERT_EQ(game->customize->themeParent->childCount(), 1);
    EXPECT_EQ(game->customize->themeParent->GetChild(0)->gameObject()->name(), "Default");
    runner.Wait(0.5);
    EXPECT_EQ(game->Divider->localPosition().x, -290);
}

class OneLabel : public InstantThemes {
public:
    platform::assets::HandlePtr LoadAsset(const std::string&, const std::string&) override {
        auto catalogue = std::make_shared<ThemesObject>();
        catalogue->themes = {{"theme1", VariantType::Color, std::string(64, 'c')}};
        return Done({catalogue});
    }
    platform::assets::HandlePtr LoadAssets(const std::string&, const std::string&,
                                           std::function<void(platform::assets::AssetPtr)>) override {
        auto r = std::make_shared<ThemeVariantObject>();
        r->variantIndex = 1;
        r->themeName = "T";
        r->variantName = "One";
        r->playerAColor = "0072b2";
        r->playerBColor = "e69f00";
        r->bgColor = "f2f2f2";
        return Done({r});
    }
};

void CustomizeScenario::LaunchOnlineWithOneLabel(bool advertSwitch) {
    std::filesystem::remove(std::filesystem::path(Application::persistentDataPath()) / std::string(64, 'c'));
    platform::HouseAds::SetSettleEachCall(true);
    platform::HouseAds::SetSupply(std::make_shared<platform::InProcessAdSupply>());
    platform::assets::Addressables::SetProvider(std::make_shared<OneLabel>());
    probed = std::make_unique<testsupport::LoopbackHttpServer>();
    probed->Set("/", {});
    ConnectivityChecker::probeAddress = probed->Url("/");
    LaunchWelcomed();
    NuvelServicesManager::Instance()->BOOL_ENABLE_CUSTOMIZEAPPLY_AD = advertSwitch;
    runner.Frames(3);
}

TEST_F(CustomizeScenario, ApplyBehindTheRewardedGateOnlyAfterAWatchedVideo) {
    LaunchOnlineWithOneLabel(true);
    Click("Canvas/Menu/Customize");
    ASSERT_TRUE(FramesUntil([&] { return Shown("Canvas/Customize/ThemeScrollView/Content/One"); }));
    Click("Canvas/Customize/ThemeScrollView/Content/One");
    EXPECT_EQ(game->playerA->body->color, Utils::GetColorFromHex("0072b2"));  // the live board
    ASSERT_TRUE(Shown("Canvas/Customize/ApplyButton/AdIcon"));  // the switch is on: the advert mark
    const std::string before = engine::Preferences::GetString(SaveHelper::KEY_PLAYER_THEME);

    Click("Canvas/Customize/ApplyButton");  // the video, closed early
    runner.Wait(3);
    Click("HouseAdsScreen/Close");
    runner.Wait(0.5);
    EXPECT_EQ(engine::Preferences::GetString(SaveHelper::KEY_PLAYER_THEME), before);
    EXPECT_TRUE(Shown("Canvas/Customize/ApplyButton"));

    platform::HouseAds::LoadRewardedVideo();
    runner.Frames(2);
    Click("Canvas/Customize/ApplyButton");  // watched to the end
    runner.Wait(10.2);
    Click("HouseAdsScreen/Close");
    runner.Wait(1.5);  // the check mark fills, then the menu
    EXPECT_TRUE(game->menu->gameObject()->activeSelf());
    EXPECT_FALSE(game->customize->gameObject()->activeSelf());
    auto saved =
        ThemeVariantObject::FromStoredJson(engine::Preferences::GetString(SaveHelper::KEY_PLAYER_THEME));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved->variantName, "One");
    EXPECT_EQ(game->bg->color, Utils::GetColorFromHex("f2f2f2"));
    platform::HouseAds::SetSettleEachCall(false);
}

// Closing with a preview pending asks whether to apply it; each answer, with the advert switch as
// given and the video (if one plays) watched for so long before its close is clicked.
struct PendingAnswer {
    const char* name;
    bool advertSwitch;
    const char* answer;
    double videoSeconds;  // 0: no video plays
    bool applied;         // the previewed theme is saved, on the board and marked on its tile
    bool backAtMenu;
};

const PendingAnswer kPendingAnswers[] = {
    {"NoPutsTheSavedThemeBack", true, "NoButton", 0, false, true},
    {"YesWithTheSwitchOffAppliesAtOnce", false, "YesButton", 0, true, true},
    {"YesAndAWatchedVideoApplies", true, "YesButton", 10.2, true, true},
    {"YesAndAVideoClosedEarlyKeepsThePreviewPending", true, "YesButton", 3, false, false},
};

void PrintTo(const PendingAnswer& c, std::ostream* os) {
    *os << c.name;
}

struct PendingPopupScenario : CustomizeScenario, ::testing::WithParamInterface<PendingAnswer> {};

TEST_P(PendingPopupScenario, EachAnswerSavesAppliesAndClosesWhatItShould) {
    const PendingAnswer& c = GetParam();
    LaunchOnlineWithOneLabel(c.advertSwitch);
    const Color savedA = game->playerA->body->color, savedBg = game->bg->color;
    const std::string saved = engine::Preferences::GetString(SaveHelper::KEY_PLAYER_THEME);
    const std::string tile = "Canvas/Customize/ThemeScrollView/Content/One";
    Click("Canvas/Menu/Customize");
    ASSERT_TRUE(FramesUntil([&] { return Shown(tile); }));
    Click(tile);
    Click("Canvas/Customize/CloseButton");
    runner.Wait(0.5);
    ASSERT_EQ(CountNamed("CustomizationPendingPopup"), 1);
    EXPECT_EQ(Shown("Canvas/CustomizationPendingPopup/YesButton/AdIcon"), c.advertSwitch);

    Click(std::string("Canvas/CustomizationPendingPopup/") + c.answer);
    if (c.videoSeconds > 0) {
        runner.Wait(c.videoSeconds);
        Click("HouseAdsScreen/Close");
    }
    runner.Wait(1.5);  // the popup closes; an apply's check mark fills, then the menu
    EXPECT_EQ(CountNamed("CustomizationPendingPopup"), 0);
    EXPECT_EQ(game->menu->gameObject()->activeSelf(), c.backAtMenu);
    EXPECT_EQ(game->customize->gameObject()->activeSelf(), !c.backAtMenu);
    const std::string now = engine::Preferences::GetString(SaveHelper::KEY_PLAYER_THEME);
    if (c.applied) {
        auto record = ThemeVariantObject::FromStoredJson(now);
        ASSERT_TRUE(record);
        EXPECT_EQ(*record->variantName, "One");
        EXPECT_EQ(game->bg->color, Utils::GetColorFromHex("f2f2f2"));
    } else {
        EXPECT_EQ(now, saved);
    }
    if (!c.backAtMenu) {
        // Still previewing: the board keeps the preview and the apply button waits for another try.
        EXPECT_EQ(game->playerA->body->color, Utils::GetColorFromHex("0072b2"));
        EXPECT_TRUE(Shown("Canvas/Customize/ApplyButton"));
        return;
    }
    if (!c.applied) {
        EXPECT_EQ(game->playerA->body->color, savedA);
        EXPECT_EQ(game->bg->color, savedBg);
    }
    // Opening again: no preview pending, and the check mark on the tile of what was applied.
    Click("Canvas/Menu/Customize");
    ASSERT_TRUE(FramesUntil([&] { return Shown(tile); }));
    EXPECT_FALSE(Shown("Canvas/Customize/ApplyButton"));
    EXPECT_EQ(GameObject::Find(tile)->GetComponent<ThemeTile>()->IsApplied(), c.applied);
}

INSTANTIATE_TEST_SUITE_P(Answers, PendingPopupScenario, ::testing::ValuesIn(kPendingAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// Ten variants in one label: the list as full as the shipped content makes it.
class TenVariants : public OneLabel {
public:
    platform::assets::HandlePtr LoadAssets(const std::string&, const std::string&,
                                           std::function<void(platform::assets::AssetPtr)>) override {
        std::vector<platform::assets::AssetPtr> records;
        for (int i = 1; i <= 10; ++i) {
            auto r = std::make_shared<ThemeVariantObject>();
            r->variantIndex = i;
            r->variantName = "V" + std::to_string(i);
            r->playerAColor = "0072b2";
            r->playerBColor = "e69f00";
            r->bgColor = "f2f2f2";
            records.push_back(r);
        }
        return Done(records);
    }
};

struct ScreenShape {
    const char* name;
    int width, height;
};

void PrintTo(const ScreenShape& s, std::ostream* os) {
    *os << s.name;
}

struct CustomizeOnScreen : CustomizeScenario, ::testing::WithParamInterface<ScreenShape> {};

Rect OnScreen(Transform* t) {
    Vector3 c[4];
    static_cast<RectTransform*>(t)->GetWorldCorners(c);
    return Rect{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}
bool Inside(const Rect& outer, const Rect& r) {
    const float slack = 0.5f;  // rounding of the corners' positions
    return r.x >= outer.x - slack && r.y >= outer.y - slack && r.max().x <= outer.max().x + slack &&
           r.max().y <= outer.max().y + slack;
}
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.max().x && b.x < a.max().x && a.y < b.max().y && b.y < a.max().y;
}

// Every tile lies on the screen inside the list's panel, none covers a figure of the board beside
// it, and each is drawn large enough for its title to be read.
TEST_P(CustomizeOnScreen, EveryTileIsWhollyShownClearOfTheBoardAndLargeEnoughToRead) {
    const ScreenShape& shape = GetParam();
    Screen::SetSize(shape.width, shape.height);
    platform::assets::Addressables::SetProvider(std::make_shared<TenVariants>());
    testsupport::LoopbackHttpServer online;
    online.Set("/", {});
    ConnectivityChecker::probeAddress = online.Url("/");
    LaunchWelcomed();
    Click("Canvas/Menu/Customize");
    ASSERT_TRUE(FramesUntil([&] { return Shown("Canvas/Customize/ThemeScrollView/Content/V10"); }));
    runner.Wait(0.5);  // the board has moved aside
    const Rect screen{0, 0, static_cast<float>(shape.width), static_cast<float>(shape.height)};
    const Rect panel = OnScreen(game->customize->themeScrollView.get());
    const Rect figures[] = {OnScreen(game->playerA->body->transform()),
                            OnScreen(game->playerB->body->transform())};
    Transform* list = game->customize->themeParent.get();
    ASSERT_EQ(list->childCount(), 11);
    for (int i = 0; i < list->childCount(); ++i) {
        Transform* tile = list->GetChild(i);
        SCOPED_TRACE(tile->gameObject()->name());
        const Rect r = OnScreen(tile);
        EXPECT_TRUE(Inside(screen, r)) << r.x << "," << r.y << " " << r.width << "x" << r.height;
        EXPECT_TRUE(Inside(panel, r));
        for (const Rect& figure : figures) EXPECT_FALSE(Overlap(figure, r));
        EXPECT_GE(r.height, 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CustomizeOnScreen,
                         ::testing::Values(ScreenShape{"phone", 540, 960},
                                           ScreenShape{"large_phone", 1080, 1920},
                                           ScreenShape{"landscape_window", 1280, 720},
                                           ScreenShape{"four_by_three_window", 1024, 768}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowen::test
