// The menu's Customise button while the phone is offline: nothing opens and nothing is sent until a
// later probe finds it online; then the screen opens over the board and lists the themes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/duel/themes/Customize.h"
#include "game/framework/AddressablesManager.h"
#include "game/services/ConnectivityChecker.h"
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

}  // namespace
}  // namespace tallowen::test
