// The services manager against a real tallowen-services on loopback: its start-up chains, its
// exact log lines, its events and the values it applies.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Preferences.h"
#include "game/framework/EventsManager.h"
#include "game/services/NuvelServicesManager.h"
#include "platform/cloud/CloudErrors.h"
#include "platform/cloud/CloudTestSupport.h"

namespace tallowen {

// Runs the services manager through initialisation, anonymous sign-in and the remote config fetch
// against a local server, and checks its log lines, events and fields. The fixture starts the
// server, subscribes two counting handlers and creates a manager; tests then await
// InitializeNuvelServices before InitRemoteConfig, since the fetch follows the sign-in. Restart
// and a second manager play the part of a later launch, while other tests replace the server's
// options, its config or its address. The probe calls ApplyRemoteConfig directly, so that a test
// can choose an origin without a fetch.
struct NuvelServicesManagerProbe {
    static void Apply(NuvelServicesManager* m, int origin) { m->ApplyRemoteConfig({origin}); }
};

namespace {

using platform::cloud::test::Await;

// Kept at namespace scope because the handlers are plain functions with no object to count in.
// SetUp zeroes both, and tests zero them again to count from a later point.
int signins = 0, configs = 0;
void CountSignIn() {
    ++signins;
}
void CountConfig() {
    ++configs;
}

// The values the server's own config gives, in the order the manager logs them. Tests compare the
// text exactly, spelling included, and the third entry is also used by its index.
const std::vector<std::string> kShippedValueLines = {
    "NuvelServicesManager: Value recieved for BOT_EASY_FREQUENCY - 0.8",
    "NuvelServicesManager: Value recieved for BOT_NORMAL_FREQUENCY - 0.4",
    "NuvelServicesManager: Value recieved for BOT_HARD_FREQUENCY - 0.25",
    "NuvelServicesManager: Value recieved for ENABLE_CUSTOMIZEAPPLY_AD - False",
    "NuvelServicesManager: Value recieved for ENABLE_GAMEEND_AD - False",
    "NuvelServicesManager: Value recieved for HEARTBEAT_FREQUENCY - 6",
    "NuvelServicesManager: Value recieved for LATEST_VERSION_NUMBER - 161",
};

// Adds a manager and event counters to the cloud fixture. The base SetUp runs first and the base
// TearDown last, so the cloud environment is there for as long as this fixture's parts are.
class ServicesManagerTest : public platform::cloud::test::CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        signins = configs = 0;
        EventsManager::SubscribeEventListener(TriggerEventType::SIGNIN_SUCCESS, EventCallback(&CountSignIn));
        EventsManager::SubscribeEventListener(TriggerEventType::CONFIG_LOADED, EventCallback(&CountConfig));
        manager = NewManager();
    }
    void TearDown() override {
        // The subscriptions live in EventsManager rather than in the fixture, so without this they
        // would carry over into the next test. Each callback is built again from the same function
        // to match the one subscribed.
        EventsManager::UnsubscribeEventListener(TriggerEventType::SIGNIN_SUCCESS,
                                                EventCallback(&CountSignIn));
        EventsManager::UnsubscribeEventListener(TriggerEventType::CONFIG_LOADED, EventCallback(&CountConfig));
        CloudTest::TearDown();
    }
    // Makes a further, separate manager on each call; tests use a second one after Restart, as a
    // new launch would.
    static NuvelServicesManager* NewManager() {
        return GameObject::Create("NuvelServicesManager")->AddComponent<NuvelServicesManager>();
    }
    // The manager's own lines since `log` began, in order.
    static std::vector<std::string> Lines(const LogCapture& log) {
        std::vector<std::string> out;
        // rfind with position 0 can match only at the start, so this keeps lines that begin with
        // the prefix and drops those that merely contain it.
        for (auto& t : log.Texts())
            if (t.rfind("NuvelServicesManager: ", 0) == 0) out.push_back(t);
        return out;
    }
    // Replaces the running server with one that serves the given settings for the default
    // environment. Call it before the manager is initialised, so that the sign-in and the fetch
    // both go to the new server.
    void StartWithConfig(const std::string& settingsJson) {
        // The process id in the name keeps test programs running side by side from overwriting
        // each other's file.
        configFile =
            std::filesystem::temp_directory_path() / ("tallowen-manager-config-" + std::to_string(getpid()));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the server is started with it.
        std::ofstream(configFile) << R"({"environments": {")" << NuvelServicesManager::kDefaultEnvironmentID
                                  << R"(": {"settings": )" << settingsJson << "}}}";
        auto o = services::test::ServerFixture::TestOptions();
        o.configFile = configFile.string();
        server.reset();
        StartServer(o);
    }
    NuvelServicesManager* manager = nullptr;
    std::filesystem::path configFile;
};

TEST_F(ServicesManagerTest, FirstRunSignsInFetchesAndLogsEveryValue) {
    LogCapture log;
    Await(manager->InitializeNuvelServices());
    Await(manager->InitRemoteConfig());
    std::string id = platform::cloud::Authentication::Instance().PlayerId();
    ASSERT_FALSE(id.empty());
    // Seven lines from the start, the sign-in and the fetch; the seven value lines are appended
    // below, making fourteen in a fixed order.
    std::vector<std::string> expected = {
        "NuvelServicesManager: Initialized.",
        "NuvelServicesManager: Signing in...",
        "NuvelServicesManager: Sign in anonymously succeeded!",
        "NuvelServicesManager: PlayerID: " + id,
        std::string("NuvelServicesManager: InitRemoteConfig environmentID ") +
            NuvelServicesManager::kDefaultEnvironmentID,
        "NuvelServicesManager: ApplyRemoteConfig",
        "NuvelServicesManager: New settings loaded this session; update values accordingly.",
    };
    expected.insert(expected.end(), kShippedValueLines.begin(), kShippedValueLines.end());
    EXPECT_EQ(Lines(log), expected);
    EXPECT_EQ(signins, 1);
    EXPECT_EQ(configs, 1);
    EXPECT_EQ(manager->GetPlayerId(), id);
    EXPECT_FLOAT_EQ(manager->FLOAT_BOT_HARD_FREQUENCY, 0.25f);
    // A harder bot has the lower frequency: 0.25 against 0.4 for normal.
    EXPECT_LT(manager->FLOAT_BOT_HARD_FREQUENCY, manager->FLOAT_BOT_NORMAL_FREQUENCY);
}

TEST_F(ServicesManagerTest, AlreadySignedInAndAuthorisedMakesNoSignIn) {
    Await(manager->InitializeNuvelServices());
    std::string id = manager->GetPlayerId();
    // Restarts the client side against the same server, with the earlier sign-in kept; the new
    // manager should find it and report the same player id.
    Restart(address);
    // The first launch has already counted one sign-in, which would hide whether the second launch
    // adds another.
    signins = 0;
    LogCapture log;
    Await(NewManager()->InitializeNuvelServices());
    EXPECT_EQ(Lines(log), (std::vector<std::string>{
                              "NuvelServicesManager: Initialized.",
                              "NuvelServicesManager: Player is already signed in. PlayerID : " + id}));
    EXPECT_EQ(signins, 0);
}

TEST_F(ServicesManagerTest, SignedInButNotAuthorisedSignsInAgain) {
    auto o = services::test::ServerFixture::TestOptions();
    // A lifetime of zero means the session has expired as soon as it is issued, so after the
    // restart the player is signed in but no longer authorised.
    o.sessionLifetime = std::chrono::seconds(0);
    server.reset();
    StartServer(o);
    Await(manager->InitializeNuvelServices());
    Restart(address);
    // Confirms the precondition: without a remembered sign-in this would only repeat the first-run
    // case.
    ASSERT_TRUE(platform::cloud::Authentication::Instance().IsSignedIn());
    signins = 0;
    LogCapture log;
    Await(NewManager()->InitializeNuvelServices());
    EXPECT_TRUE(log.Has("NuvelServicesManager: Signing in..."));
    EXPECT_TRUE(log.Has("NuvelServicesManager: Sign in anonymously succeeded!"));
    EXPECT_EQ(signins, 1);
}

TEST_F(ServicesManagerTest, FailedSignInIsLoggedAndTheStartStillCompletes) {
    Restart(platform::cloud::test::DeadAddress());
    LogCapture log;
    // Await returns normally here: a failed sign-in is logged and not thrown, unlike the failed
    // start in the next test.
    Await(manager->InitializeNuvelServices());
    EXPECT_TRUE(log.Has("NuvelServicesManager: Signing in..."));
    EXPECT_TRUE(log.Contains("sign-in failed: the services could not be reached"));
    EXPECT_FALSE(log.Contains("Sign in anonymously succeeded"));
    EXPECT_EQ(signins, 0);
}

TEST_F(ServicesManagerTest, FailedStartEndsWithItsErrorAndTriesNoSignIn) {
    platform::cloud::CloudServices::Shutdown();  // no address
    LogCapture log;
    EXPECT_THROW(Await(manager->InitializeNuvelServices()), platform::cloud::ServicesException);
    // Not even the "Initialized." line is written, so the failure comes before any sign-in step.
    EXPECT_TRUE(Lines(log).empty());
}

TEST_F(ServicesManagerTest, AMissingKeyKeepsTheFieldsValue) {
    // Only two keys are served: one usable number, and one text where a number belongs.
    StartWithConfig(R"({"BOT_EASY_FREQUENCY": 0.9, "LATEST_VERSION_NUMBER": "170"})");
    manager->FLOAT_BOT_NORMAL_FREQUENCY = 0.3f;  // a scene's starting value
    LogCapture log;
    Await(manager->InitializeNuvelServices());
    Await(manager->InitRemoteConfig());
    EXPECT_TRUE(log.Has("NuvelServicesManager: Value recieved for BOT_EASY_FREQUENCY - 0.9"));
    EXPECT_TRUE(log.Has("NuvelServicesManager: Value recieved for BOT_NORMAL_FREQUENCY - 0.3"));
    // Neither the config nor the test sets the hard frequency, so the line shows the field's own
    // default, 0.5, and not the 0.25 of the shipped config.
    EXPECT_TRUE(log.Has("NuvelServicesManager: Value recieved for BOT_HARD_FREQUENCY - 0.5"));
    EXPECT_TRUE(log.Has("NuvelServicesManager: Value recieved for LATEST_VERSION_NUMBER - 161"))
        << "a text where a number belongs keeps the default";
    std::filesystem::remove(configFile);
}

TEST_F(ServicesManagerTest, OriginsOutsideTheKnownThreeWriteNoOriginLineButStillLoad) {
    struct Case {
        int origin;
        const char* line;
    };
    const Case cases[] = {
        {0,
         "NuvelServicesManager: No settings loaded this session and no local cache file exists; using "
         "default "
         "values."},
        {1,
         "NuvelServicesManager: No settings loaded this session; using cached values from a previous "
         "session."},
        {3, nullptr},
        {-1, nullptr},
    };
    for (const Case& c : cases) {
        LogCapture log;
        configs = 0;
        NuvelServicesManagerProbe::Apply(manager, c.origin);
        auto lines = Lines(log);
        // One heading line and seven value lines make 8; a known origin adds its own line after
        // the heading, making 9. The assertion also guards the indexing below.
        ASSERT_EQ(lines.size(), c.line ? 9u : 8u) << c.origin;
        EXPECT_EQ(lines[0], "NuvelServicesManager: ApplyRemoteConfig");
        if (c.line) {
            EXPECT_EQ(lines[1], c.line);
        }
        EXPECT_EQ(lines.back(), "NuvelServicesManager: Value recieved for LATEST_VERSION_NUMBER - 161");
        // The event is sent once for each call, whether or not the origin is a known one.
        EXPECT_EQ(configs, 1);
    }
}

TEST_F(ServicesManagerTest, EachInitRemoteConfigAddsTheHandlerOnceMore) {
    Await(manager->InitializeNuvelServices());
    Await(manager->InitRemoteConfig());
    LogCapture log;
    configs = 0;
    // The first call's handler is still registered, so this single fetch runs two handlers, and
    // the values are logged and the event sent twice.
    Await(manager->InitRemoteConfig());
    EXPECT_EQ(log.Count("NuvelServicesManager: ApplyRemoteConfig"), 2);
    EXPECT_EQ(log.Count(kShippedValueLines[2]), 2);
    EXPECT_EQ(configs, 2);
}

TEST_F(ServicesManagerTest, EveryFetchSendsPlayCountZero) {
    // If the stored 50 were sent, the rule that starts at 10 plays would turn the adverts on; a
    // flag that stays false shows that 0 was sent.
    engine::Preferences::SetInt("PlayCount", 50);  // a veteran, as far as the save store knows
    Await(manager->InitializeNuvelServices());
    Await(manager->InitRemoteConfig());
    EXPECT_FALSE(manager->BOOL_ENABLE_GAMEEND_AD) << "the shipped rule turns adverts on from 10 plays";
}

TEST_F(ServicesManagerTest, AFailedFetchReachesTheCallerAndChangesNothing) {
    // Set before the fetch, which is where the environment is used; the sign-in still succeeds
    // with this value.
    manager->environmentID = "no-such-environment";
    Await(manager->InitializeNuvelServices());
    LogCapture log;
    EXPECT_THROW(Await(manager->InitRemoteConfig()), platform::cloud::RequestFailedException);
    EXPECT_FALSE(log.Contains("ApplyRemoteConfig"));
    // Still the field's default: the fetch failed before the handler could apply the shipped 0.25.
    EXPECT_FLOAT_EQ(manager->FLOAT_BOT_HARD_FREQUENCY, 0.5f);
    EXPECT_EQ(configs, 0);
}

}  // namespace
}  // namespace tallowen
