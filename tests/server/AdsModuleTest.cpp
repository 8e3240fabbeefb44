// The ads module over HTTP: the application key, loads answered by each kind's outcome setting,
// impressions counted once, refusals of bad bodies, and the `ads` command's listing and setting.
#include <gtest/gtest.h>

#include <sstream>

#include "server/AdsModule.h"
#include "server/ServerFixture.h"
#include "server/Tools.h"

namespace services::test {
namespace {

// Tests the ad routes over HTTP together with SetAdOutcome and ListAds, which work straight on the
// data directory while the server is running. Load and Impression post bodies that carry kKey, Set
// changes how a kind's next load is answered, and Listing reads outcomes and counts back as text.
// So what one side writes has to show on the other: a setting in the next HTTP reply, a posted
// impression in the listing. The last test needs no server.
constexpr const char* kKey = "7a1e5c0b9";

class AdsTest : public ServerTest {
protected:
    // Hands the reply back unchecked, since some tests expect a failure such as the 500 of
    // load_error.
    HttpReply Load(const std::string& kind) {
        return client.Post("/ads/v1/load", Json{{"appKey", kKey}, {"kind", kind}}.dump());
    }
    // Only the id and the kind vary, so a second call with the same arguments is an exact repeat.
    HttpReply Impression(const std::string& id, const std::string& kind = "interstitial") {
        return client.Post("/ads/v1/impressions", Json{{"appKey", kKey},
                                                       {"kind", kind},
                                                       {"impressionId", id},
                                                       {"creativeId", "house-interstitial-tallowen"},
                                                       {"placement", "DefaultInterstitial"},
                                                       {"revenue", 0.0}}
                                                      .dump());
    }
    // ASSERT leaves only this helper, not the test that called it: after a failure the test is
    // marked failed but runs on.
    void Set(const std::string& kind, const std::string& outcome) {
        std::ostringstream out, err;
        ASSERT_EQ(SetAdOutcome(fixture.dataDir(), kind, outcome, out, err), 0) << err.str();
    }
    // EXPECT, because ASSERT returns without a value and so compiles only in a void function.
    std::string Listing() {
        std::ostringstream out, err;
        EXPECT_EQ(ListAds(fixture.dataDir(), out, err), 0) << err.str();
        return out.str();
    }
};

TEST_F(AdsTest, OnlyTheGamesKeyStarts) {
    EXPECT_EQ(client.Post("/ads/v1/start", Json{{"appKey", kKey}}.dump()).status, 200);
    auto wrong = client.Post("/ads/v1/start", Json{{"appKey", "000000000"}}.dump());
    EXPECT_EQ(wrong.status, 403);
    EXPECT_EQ(wrong.json()["error"], "unknown application key");
    // The key is checked on each load too, not just at the start call; the other tests load
    // without having called start.
    EXPECT_EQ(client.Post("/ads/v1/load", Json{{"appKey", "000000000"}, {"kind", "rewarded"}}.dump()).status,
              403);
}

TEST_F(AdsTest, EachKindIsAnsweredByItsOwnSetting) {
    // Nothing has been set yet, so this is the default outcome: fill.
    auto fill = Load("interstitial");
    ASSERT_EQ(fill.status, 200) << fill.body;
    EXPECT_EQ(fill.json()["status"], "fill");
    EXPECT_EQ(fill.json()["creative"]["id"], "house-interstitial-tallowen");
    EXPECT_EQ(fill.json()["showFailure"], false);

    // Set while the server runs; the loads below must follow it without a restart.
    Set("interstitial", "no_fill");
    Set("rewarded", "show_failure");
    EXPECT_EQ(Load("interstitial").json()["status"], "no_fill");
    auto rewarded = Load("rewarded");
    EXPECT_EQ(rewarded.json()["status"], "fill");
    // show_failure still delivers a fill with its creative; just this flag tells the client that
    // showing it is to fail.
    EXPECT_EQ(rewarded.json()["showFailure"], true);
    EXPECT_EQ(rewarded.json()["creative"]["rewardName"], "theme");
    Set("rewarded", "load_error");
    // load_error is an HTTP failure, while no_fill is an ordinary reply with a status of its own.
    EXPECT_EQ(Load("rewarded").status, 500);
}

TEST_F(AdsTest, AnImpressionCountsOnceAndTheListingShowsIt) {
    EXPECT_EQ(Impression("a1").json()["counted"], true);
    EXPECT_EQ(Impression("a1").json()["counted"], false);
    EXPECT_EQ(Impression("a2").json()["counted"], true);
    EXPECT_EQ(Impression("r1", "rewarded").json()["counted"], true);
    Set("rewarded", "no_fill");
    // The 2 are a1 and a2, with the repeat of a1 left out. Changing the rewarded outcome keeps its
    // count, and a count of one is written in the singular.
    EXPECT_EQ(Listing(), "interstitial: fill, 2 impressions\nrewarded: no_fill, 1 impression\n");
}

TEST_F(AdsTest, BadBodiesAreRefusedWithTheirReason) {
    struct Case {
        const char* target;
        std::string body;
        int status;
    };
    Json good{{"appKey", kKey},    {"kind", "interstitial"}, {"impressionId", "i1"},
              {"creativeId", "c"}, {"placement", "p"},       {"revenue", 0.5}};
    // Copies the valid body and overwrites one key, so a row built with it has exactly one thing
    // wrong and `good` itself stays intact.
    auto with = [&](const char* key, Json value) {
        Json j = good;
        j[key] = value;
        return j.dump();
    };
    // The last row posts the valid body unchanged, which shows that the rows before it failed
    // through their altered field and not through something they share.
    for (const Case& c : std::vector<Case>{
             {"/ads/v1/load", "not json", 400},
             {"/ads/v1/load", "[1]", 400},
             {"/ads/v1/load", Json{{"kind", "interstitial"}}.dump(), 400},
             {"/ads/v1/load", Json{{"appKey", 7}, {"kind", "interstitial"}}.dump(), 400},
             {"/ads/v1/load", Json{{"appKey", kKey}, {"kind", "banner"}}.dump(), 400},
             {"/ads/v1/impressions", with("impressionId", ""), 400},
             {"/ads/v1/impressions", with("impressionId", std::string(65, 'a')), 400},
             {"/ads/v1/impressions", with("creativeId", "x'; DROP TABLE ads_impressions;--"), 400},
             {"/ads/v1/impressions", with("placement", 3), 400},
             {"/ads/v1/impressions", with("revenue", -1), 400},
             {"/ads/v1/impressions", with("revenue", "free"), 400},
             {"/ads/v1/impressions", good.dump(), 200},
         }) {
        auto r = client.Post(c.target, c.body);
        EXPECT_EQ(r.status, c.status) << c.target << " " << c.body << " -> " << r.body;
        if (c.status != 200) {
            EXPECT_TRUE(r.json().contains("error")) << r.body;
        }
    }
    // The one impression is the valid row; the refused ones left nothing behind, not even those
    // with the same id i1.
    EXPECT_EQ(Listing(), "interstitial: fill, 1 impression\nrewarded: fill, 0 impressions\n");
}

TEST(AdsCommand, UnknownKindsAndOutcomesAreRefusedAndAMissingStoreIsSaid) {
    std::ostringstream out, err;
    // The directory doesn't exist, yet the result is 2 for a bad argument and not the 1 for a
    // missing store: the arguments are judged first.
    EXPECT_EQ(SetAdOutcome("/nonexistent-dir-for-ads", "banner", "fill", out, err), 2);
    EXPECT_EQ(SetAdOutcome("/nonexistent-dir-for-ads", "rewarded", "sometimes", out, err), 2);
    EXPECT_EQ(ListAds("/nonexistent-dir-for-ads", out, err), 1);
    // err has gathered the messages of all three calls, hence a search and not a comparison.
    EXPECT_NE(err.str().find("no store in /nonexistent-dir-for-ads"), std::string::npos);
}

}  // namespace
}  // namespace services::test
