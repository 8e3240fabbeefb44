// The boot as a player meets it: the whole game headless on the virtual clock against a services
// server on loopback (the embedded one, or one the test starts with its own configuration), read
// back through the game's log.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "server/ServerFixture.h"
#include "support/GameProcess.h"
#include "support/LoopbackHttpServer.h"

namespace {

namespace fs = std::filesystem;

class BootScenario : public tallowen::test::GameProcess {
protected:
    BootScenario() : GameProcess("tallowen-boot-") {}
    std::string Log() const { return ReadFile(dir / "data" / "log.txt"); }
    // The loading bar's steps in the order the log shows them.
    std::vector<std::string> BarSteps() const {
        std::vector<std::string> steps;
        std::istringstream in(Log());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("LoadingBarManager: ", 0) == 0) steps.push_back(line.substr(19));
        return steps;
    }
    // A services server on loopback whose newest published build is `latest`.
    std::unique_ptr<services::test::ServerFixture> ServerWithLatest(int latest) {
        std::string config = ReadFile(fs::path(TALLOWEN_SOURCE_DIR) / "assets/services/config.json");
        config = std::regex_replace(config, std::regex("\"LATEST_VERSION_NUMBER\": 161"),
                                    fmt::format("\"LATEST_VERSION_NUMBER\": {}", latest));
        std::ofstream(dir / "config.json") << config;
        auto o = services::test::ServerFixture::TestOptions();
        o.configFile = (dir / "config.json").string();
        return std::make_unique<services::test::ServerFixture>(o);
    }
};

// Real-time awaits only where the services answer (sign-in, configuration, the game scene's first
// requests), with room for a slow sanitised build: an await ends as soon as its line comes. What
// follows a click in the same frame is an expect, and the popups' animations are virtual waits.
const char* kFirstLaunchAnswers =
    "await 60 \"Check Consent\"\n"
    "wait 0.5\n"
    "click Canvas/AdsConsentPopup/Personalized\n"
    "expect \"notification_prompt {source=boot}\"\n"
    "wait 1\n"
    "click Canvas/NotificationPopup/YesButton\n"
    "wait 0.5\n"
    "click PermissionDialog/Card/Allow\n"
    "expect \"All Ready\"\n"
    "wait 1\n"
    "await 60 \"Showing welcome for\"\n";

TEST_F(BootScenario, AFirstLaunchAsksForConsentAndNotificationsThenReportsSevenTimesAndOpensTheGame) {
    ASSERT_EQ(Play(kFirstLaunchAnswers), 0) << output;
    EXPECT_EQ(BarSteps(), (std::vector<std::string>{"0 - \"Starting Systems\"", "0.1 - \"Sign In\"",
                                                    "0.25 - \"Fetch Configs\"", "0.5 - \"Check Updates\"",
                                                    "0.6 - \"Init Save\"", "0.75 - \"Check Consent\"",
                                                    "0.75 - \"Check Notifications\"", "1 - \"All Ready\""}));
    std::smatch m;
    std::string log = Log();
    ASSERT_TRUE(std::regex_search(log, m, std::regex("SendEvent_Internal boot_time \\{([^}]*)\\}"))) << log;
    std::vector<std::string> keys;
    std::string params = m[1];
    const std::regex pair("(\\w+)=[0-9.e-]+");
    for (std::sregex_iterator it(params.begin(), params.end(), pair), end; it != end; ++it)
        keys.push_back((*it)[1]);
    EXPECT_EQ(keys, (std::vector<std::string>{"firebase", "nuvelservices", "nuvelremoteconfig", "savemanager",
                                              "consentcheck", "notificationcheck", "total_times"}));
    EXPECT_NE(log.find("Set Ads Personalization True"), std::string::npos);
    EXPECT_NE(log.find("FirebaseManager: EnableNotifications"), std::string::npos);

    // The next launch has both answers stored and the permission granted: no question at all, the
    // steps from "Init Save" to "All Ready" run straight on, and the SDK starts again.
    ASSERT_EQ(Play("await 60 \"All Ready\"\nwait 1\n"), 0) << output;
    EXPECT_EQ(output.find("Set Ads Personalization"), std::string::npos) << output;
    EXPECT_EQ(output.find("notification_prompt"), std::string::npos) << output;
    EXPECT_NE(output.find("AdsManager: HouseAds::Init"), std::string::npos)
        << "the SDK starts on every launch";
}

TEST_F(BootScenario, AnOlderBuildStopsAtTheUpdatePopupWhoseButtonOpensTheStore) {
    auto server = ServerWithLatest(162);
    ASSERT_TRUE(server->started()) << server->error();
    ASSERT_EQ(Play("await 60 \"New Update Is Available\"\nwait 0.5\nclick Canvas/Boot/UpdatePopup/OkButton\n"
                   "click Canvas/Boot/UpdatePopup/OkButton\nwait 3\n",
                   fmt::format("--services http://127.0.0.1:{} --store-host https://store.example",
                               server->port())),
              0)
        << output;
    EXPECT_EQ(BarSteps(), (std::vector<std::string>{"0 - \"Starting Systems\"", "0.1 - \"Sign In\"",
                                                    "0.25 - \"Fetch Configs\"", "0.5 - \"Check Updates\"",
                                                    "0.5 - \"New Update Is Available\""}));
    std::string log = Log();
    EXPECT_NE(log.find("SendEvent_Internal show_update {version=162}"), std::string::npos);
    std::string opened =
        "Boot: Opening the store page https://store.example/store/apps/details?id=com.Kelvarin.Tallowen";
    size_t first = log.find(opened);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(opened, first + 1), std::string::npos) << "each click opens the page again";
    EXPECT_EQ(log.find("Init Save"), std::string::npos);
    EXPECT_EQ(log.find("Showing welcome"), std::string::npos) << "the game scene never loads";
}

TEST_F(BootScenario, OfflineAtStartTheDialogWaitsAndTheHeartbeatStartsTheBootOnceOnline) {
    services::test::ServerFixture server;
    ASSERT_TRUE(server.started()) << server.error();
    testsupport::LoopbackHttpServer probe;  // answers 404 until the test puts a page there
    int code = -1;
    std::thread game([&] {
        code = Play(
            "await 60 \"Game: Is Not Connected\"\nwait 0.5\nclick Canvas/NoInternetDialog/RetryButton\n"
            "sleep 1\nawait 60 \"Check Consent\"\n",
            fmt::format("--services http://127.0.0.1:{} --probe-url {}", server.port(), probe.Url("/")));
    });
    for (int i = 0; i < 3000 && Log().find("Game: Is Not Connected") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    probe.Set("/", {200, "", "ok"});
    game.join();
    EXPECT_EQ(code, 0) << output;
    std::string log = Log();
    size_t offline = log.find("Game: Is Not Connected");
    size_t online = log.find("Game: Is Connected", offline);
    size_t start = log.find("\"Starting Systems\"");
    ASSERT_NE(offline, std::string::npos) << output;
    ASSERT_NE(online, std::string::npos) << output;
    EXPECT_GT(start, online) << "the analytics start waits for the connection";
    EXPECT_NE(log.find("Check Consent"), std::string::npos) << log;
}

}  // namespace
