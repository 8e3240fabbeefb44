// Adverts from a services server on loopback: the start, each outcome set on the server, impressions
// counted there, and a server that refuses or does not answer.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/backends/headless/HeadlessRunner.h"
#include "platform/HouseAds.h"
#include "platform/HouseAdsScreen.h"
#include "platform/HttpAdSupply.h"
#include "server/ServerFixture.h"
#include "server/Tools.h"

using namespace platform;

namespace {
// Runs HttpAdSupply, on its own and underneath HouseAds, against a services server that the
// fixture owns. A test writes an outcome into the server's data folder, asks the supply for an
// advert and checks the answer; impressions are read back from the same folder.
struct HttpAds : ::testing::Test {
    services::test::ServerFixture server;
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(server.port()) + "/"; }
    // Goes through the data folder and not over HTTP. The ASSERT leaves only this helper, so the
    // test itself carries on after a failure.
    void Set(const char* kind, const char* outcome) {
        std::ostringstream out, err;
        ASSERT_EQ(services::SetAdOutcome(server.dataDir(), kind, outcome, out, err), 0) << err.str();
    }
    std::string Listing() {
        std::ostringstream out, err;
        services::ListAds(server.dataDir(), out, err);
        return out.str();
    }
};
}  // namespace

TEST_F(HttpAds, EveryOutcomeSetOnTheServerReachesTheSupply) {
    ASSERT_TRUE(server.started()) << server.error();
    HttpAdSupply supply(Base());
    std::string why;
    ASSERT_TRUE(supply.Start("7a1e5c0b9", &why)) << why;
    AdLoadResult fill = supply.Load(AdKind::Rewarded);
    ASSERT_EQ(fill.status, AdLoadResult::Status::Filled);
    EXPECT_EQ(fill.creative.id, "house-rewarded-tallowen");
    EXPECT_EQ(fill.creative.rewardName, "theme");
    EXPECT_EQ(fill.creative.durationSeconds, 10);
    EXPECT_FALSE(fill.creative.failsToShow);

    // The same started supply is used for each new outcome, so an answer cached at Start or at an
    // earlier Load would fail here.
    Set("interstitial", "no_fill");
    EXPECT_EQ(supply.Load(AdKind::Interstitial).status, AdLoadResult::Status::NoFill);
    Set("interstitial", "show_failure");
    EXPECT_TRUE(supply.Load(AdKind::Interstitial).creative.failsToShow);
    Set("interstitial", "load_error");
    AdLoadResult error = supply.Load(AdKind::Interstitial);
    EXPECT_EQ(error.status, AdLoadResult::Status::Error);
    EXPECT_NE(error.errorDescription.find("HTTP 500"), std::string::npos) << error.errorDescription;
}

TEST_F(HttpAds, TheSdkShowsAServedAdvertAndTheServerCountsItsImpression) {
    ASSERT_TRUE(server.started()) << server.error();
    engine::HeadlessRunner runner;
    // This switch is static and outlives the test, hence the reset on the last line.
    HouseAds::SetSettleEachCall(true);
    HouseAds::SetSupply(std::make_shared<HttpAdSupply>(Base()));
    HouseAds::Init("7a1e5c0b9");
    runner.Frame();
    ASSERT_TRUE(HouseAds::isInitialized());
    HouseAds::LoadInterstitial();
    runner.Frame();
    ASSERT_TRUE(HouseAds::IsInterstitialReady());
    HouseAds::ShowInterstitial();
    // The count is read from the server's store, so the outstanding work has to finish before
    // Listing looks.
    ASSERT_TRUE(HouseAds::WaitIdle());
    EXPECT_NE(HouseAdsScreen::current(), nullptr);
    EXPECT_EQ(Listing(), "interstitial: fill, 1 impression\nrewarded: fill, 0 impressions\n");
    HouseAds::SetSettleEachCall(false);
}

TEST_F(HttpAds, ARefusedOrSilentServerIsAFailureWithItsReason) {
    ASSERT_TRUE(server.started()) << server.error();
    std::string why;
    HttpAdSupply wrongKey(Base());
    EXPECT_FALSE(wrongKey.Start("000000000", &why));
    EXPECT_NE(why.find("unknown application key"), std::string::npos) << why;
    // After a refused Start, a load is an Error and not a NoFill: no answer about adverts was
    // obtained.
    EXPECT_EQ(wrongKey.Load(AdKind::Interstitial).status, AdLoadResult::Status::Error);

    // Base() asks the server for its port, so the address is taken before the server stops.
    std::string base = Base();
    server.Stop();
    HttpAdSupply gone(base);
    EXPECT_FALSE(gone.Start("7a1e5c0b9", &why));
    EXPECT_EQ(gone.Load(AdKind::Rewarded).status, AdLoadResult::Status::Error);
    gone.ReportImpression({AdKind::Rewarded, "i1", "c", "p", 0});  // only a warning

    // In turn: empty, another scheme, no host, a scheme for local files, and a space in the host.
    for (const char* bad : {"", "ftp://host", "http://", "file:///etc/passwd", "http://a b"})
        EXPECT_FALSE(HttpAdSupply::ValidBaseUrl(bad, &why)) << bad;
    EXPECT_TRUE(HttpAdSupply::ValidBaseUrl("https://ads.example/", &why));
}
