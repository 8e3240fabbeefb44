// The game with its cloud, as a player starts it: no server running and no address given, it finds
// or embeds one, signs in and plays with the remote values; pointed at a server, it uses that one.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/cloud/EmbeddedServices.h"
#include "server/ServerFixture.h"
#include "support/GameProcess.h"

namespace {

namespace fs = std::filesystem;

class ServicesScenario : public tallowen::test::GameProcess {
protected:
    ServicesScenario() : GameProcess("tallowen-services-scenario-") {}
};

const char* kStartUp =
    "await 10 \"NuvelServicesManager: Sign in anonymously succeeded!\"\n"
    "await 10 \"NuvelServicesManager: New settings loaded this session; update values accordingly.\"\n"
    "expect \"NuvelServicesManager: Value recieved for BOT_HARD_FREQUENCY - 0.25\"\n";

TEST_F(ServicesScenario, WithNoAddressTheGameFindsTheSharedServerAndGetsTheRemoteValues) {
    // This process holds the shared port for the whole test, so the game finds a server there that
    // stays up while it plays. (The test programs give every test a shared port of its own.)
    std::string shared = platform::cloud::EmbeddedServices::Ensure(
        (dir / "shared").string(), std::string(TALLOWEN_SOURCE_DIR) + "/assets/services/config.json");
    ASSERT_FALSE(shared.empty());
    EXPECT_EQ(Play(kStartUp), 0) << output;
    // The second run of the same player is already signed in.
    EXPECT_EQ(Play("await 10 \"NuvelServicesManager: Player is already signed in. PlayerID : \"\n"
                   "await 10 \"NuvelServicesManager: Value recieved for LATEST_VERSION_NUMBER - 161\"\n"),
              0)
        << output;
    platform::cloud::EmbeddedServices::Stop();
}

TEST_F(ServicesScenario, PointedAtAServerItUsesThatOne) {
    services::test::ServerFixture server;
    ASSERT_TRUE(server.started()) << server.error();
    EXPECT_EQ(Play(kStartUp, fmt::format("--services http://127.0.0.1:{}", server.port())), 0) << output;
    EXPECT_FALSE(fs::exists(dir / "data" / "services")) << "no server of its own";
}

TEST_F(ServicesScenario, OffKeepsTheBuiltInValuesAndABadAddressIsRefused) {
    EXPECT_EQ(Play("frames 30\n", "--services off"), 0) << output;
    std::ifstream log(dir / "data" / "log.txt");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_EQ(text.str().find("NuvelServicesManager:"), std::string::npos);
    EXPECT_EQ(Play("frames 1\n", "--services ftp://x"), 2);
    EXPECT_NE(output.find("--services wants an http:// or https:// address"), std::string::npos) << output;
}

TEST(EmbeddedServices, EnsureGivesOneAnsweringServerForTheRun) {
    auto data = fs::temp_directory_path() / ("tallowen-embedded-" + std::to_string(::getpid()));
    std::string config = std::string(TALLOWEN_SOURCE_DIR) + "/assets/services/config.json";
    std::string url = platform::cloud::EmbeddedServices::Ensure(data.string(), config);
    ASSERT_FALSE(url.empty());
    EXPECT_TRUE(platform::cloud::EmbeddedServices::Answers(url));
    EXPECT_EQ(platform::cloud::EmbeddedServices::Ensure(data.string(), config), url);
    platform::cloud::EmbeddedServices::Stop();
    EXPECT_FALSE(platform::cloud::EmbeddedServices::Running());
    fs::remove_all(data);
}

TEST(EmbeddedServices, TheSharedPortCanBeMovedAndABadOneIsIgnored) {
    std::string saved = std::getenv("TALLOWEN_SERVICES_PORT") ? std::getenv("TALLOWEN_SERVICES_PORT") : "";
    const std::pair<const char*, uint16_t> cases[] = {{"", 39161},      {"40123", 40123}, {"0", 39161},
                                                      {"65536", 39161}, {"12x", 39161},   {"-5", 39161}};
    for (auto [text, port] : cases) {
        ::setenv("TALLOWEN_SERVICES_PORT", text, 1);
        EXPECT_EQ(platform::cloud::EmbeddedServices::SharedPort(), port) << "\"" << text << "\"";
    }
    if (saved.empty())
        ::unsetenv("TALLOWEN_SERVICES_PORT");
    else
        ::setenv("TALLOWEN_SERVICES_PORT", saved.c_str(), 1);
}

}  // namespace
