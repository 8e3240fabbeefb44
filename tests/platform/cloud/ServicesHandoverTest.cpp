// The hand-over: this process uses the shared services on the shared port (the test program's own),
// run by "another game" (a server the test starts there), and that server stops while the client is
// signed in on it.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/cloud/CloudTestSupport.h"
#include "platform/cloud/EmbeddedServices.h"
#include "platform/cloud/ServicesHandover.h"

namespace platform::cloud::test {
namespace {

namespace fs = std::filesystem;

Authentication& Auth() {
    return Authentication::Instance();
}

class ServicesHandoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        CloudServices::Shutdown();
        ForgetKeptFiles();
        data = fs::temp_directory_path() / fmt::format("tallowen-handover-{}", ::getpid());
        fs::remove_all(data);
        shared = EmbeddedServices::SharedAddress();
        other = AnotherGamesServer();
        ASSERT_TRUE(other->started()) << other->error();
        CloudServices::SetAddress(shared);
        Await(CloudServices::InitializeAsync());
        Await(Auth().SignInAnonymouslyAsync());
        firstPlayer = Auth().PlayerId();
        ServicesHandover::Allow(shared, [this] { return EmbeddedServices::Ensure(data.string(), Config()); });
        CloudServices::AddServicesChangedListener([this](const std::string& now) { heard.push_back(now); });
    }
    void TearDown() override {
        CloudServices::Shutdown();
        EmbeddedServices::Stop();
        other.reset();
        ForgetKeptFiles();
        fs::remove_all(data);
    }
    static std::string Config() { return std::string(TALLOWEN_SOURCE_DIR) + "/assets/services/config.json"; }
    // A server on the shared port with a store of its own, as another game's embedded one.
    static std::unique_ptr<services::test::ServerFixture> AnotherGamesServer() {
        auto o = services::test::ServerFixture::TestOptions();
        o.port = EmbeddedServices::SharedPort();
        return std::make_unique<services::test::ServerFixture>(o);
    }
    // A configuration fetch that reached the services (origin 2), which needs a live session there.
    static int FetchOrigin() {
        int origin = -1;
        RemoteConfig::Instance().SetEnvironmentID("6a1f2c3d-7e4b-4c59-9a0e-3b8d2f61c7a4");
        RemoteConfig::Instance().AddFetchCompleted(
            [&](const ConfigResponse& r) { origin = r.requestOrigin; });
        Await(RemoteConfig::Instance().FetchConfigsAsync(nlohmann::json{{"playCount", 0}},
                                                         nlohmann::json{{"versionNumber", "1.61"}}));
        RemoteConfig::Instance().Reset();
        return origin;
    }
    std::string Line(const std::string& whose) const {
        return "CloudServices: the shared services at " + shared + " stopped; now using " + shared + " (" +
               whose + ")";
    }

    fs::path data;
    std::string shared, firstPlayer;
    std::unique_ptr<services::test::ServerFixture> other;
    std::vector<std::string> heard;
};

TEST_F(ServicesHandoverTest, TheGameStartsItsOwnInThePlaceOfTheStoppedOnesAndWorksOnThere) {
    other->Stop();
    engine::LogCapture log;
    // The heartbeat and a retry asking at once share one hand-over.
    auto first = ServicesHandover::TakeOverAsync();
    auto second = ServicesHandover::TakeOverAsync();
    EXPECT_TRUE(Await(std::move(first)));
    EXPECT_TRUE(Await(std::move(second)));

    EXPECT_TRUE(EmbeddedServices::Running());
    EXPECT_EQ(CloudServices::Address(), shared) << "started on the shared port, for the games still to come";
    EXPECT_EQ(heard, std::vector<std::string>{shared});
    EXPECT_EQ(log.Count(Line("started by this game")), 1);
    EXPECT_EQ(log.CountContaining("Unhandled"), 0);
    ASSERT_TRUE(Auth().IsAuthorized());
    EXPECT_NE(Auth().PlayerId(), firstPlayer) << "the old player lived in the stopped server's store";
    EXPECT_EQ(FetchOrigin(), 2);

    // Its own services are nobody else's to take away.
    EXPECT_FALSE(ServicesHandover::Allowed());
    EXPECT_FALSE(Await(ServicesHandover::TakeOverAsync()));
    // The next run starts signed in on them.
    std::string player = Auth().PlayerId();
    CloudServices::Shutdown();
    CloudServices::SetAddress(shared);
    Await(CloudServices::InitializeAsync());
    EXPECT_TRUE(Auth().IsAuthorized());
    EXPECT_EQ(Auth().PlayerId(), player);
}

TEST_F(ServicesHandoverTest, AGameThatTookOverFirstIsSharedAndMayBeFollowedAgain) {
    other->Stop();
    other = AnotherGamesServer();
    ASSERT_TRUE(other->started()) << other->error();
    engine::LogCapture log;
    EXPECT_TRUE(Await(ServicesHandover::TakeOverAsync()));
    EXPECT_FALSE(EmbeddedServices::Running());
    EXPECT_EQ(log.Count(Line("another game's")), 1);
    EXPECT_TRUE(Auth().IsAuthorized());
    EXPECT_EQ(FetchOrigin(), 2);

    EXPECT_TRUE(ServicesHandover::Allowed()) << "still another game's services";
    other->Stop();
    EXPECT_TRUE(Await(ServicesHandover::TakeOverAsync()));
    EXPECT_TRUE(EmbeddedServices::Running());
    EXPECT_EQ(FetchOrigin(), 2);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ServicesHandoverTest, NothingMovesWhileTheyAnswerNorWhenNothingCanTakeTheirPlaceNorWhenForbidden) {
    engine::LogCapture log;
    EXPECT_FALSE(Await(ServicesHandover::TakeOverAsync())) << "the shared services still answer";
    EXPECT_FALSE(EmbeddedServices::Running());

    other->Stop();
    ServicesHandover::Allow(shared, [] { return std::string(); });
    EXPECT_FALSE(Await(ServicesHandover::TakeOverAsync()));
    EXPECT_TRUE(log.Has("CloudServices: the shared services at " + shared +
                        " stopped and none could take their place"));
    // The player keeps what it had: the same session, in memory and on disk.
    EXPECT_EQ(Auth().PlayerId(), firstPlayer);
    CloudServices::Shutdown();
    CloudServices::SetAddress(shared);
    Await(CloudServices::InitializeAsync());
    EXPECT_EQ(Auth().PlayerId(), firstPlayer);

    // Services given by address (Shutdown forbade the hand-over, as a run with an address never allows it).
    EXPECT_FALSE(ServicesHandover::Allowed());
    EXPECT_FALSE(Await(ServicesHandover::TakeOverAsync()));
    EXPECT_FALSE(EmbeddedServices::Running());
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(log.CountContaining("now using"), 0);
}

}  // namespace
}  // namespace platform::cloud::test
