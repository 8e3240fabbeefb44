// Remote configuration over HTTP: targeting, 404, 400s, reload of the file, and what we ship.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "server/ConfigModule.h"
#include "server/ServerFixture.h"

namespace services::test {
namespace {

// Posts player and app attributes to the configuration route and checks the settings that come
// back. ConfigTest writes a small file of its own, starts a server that looks at it every 10 ms,
// and keeps a session token that Fetch sends along. Changes go in through Write and are awaited
// with FetchUntil or by watching the log. Two tests stand apart: one starts a server on a broken
// file, and the last asks for kShippedEnvironment and judges the values delivered for it.
const char* kShippedEnvironment = "6a1f2c3d-7e4b-4c59-9a0e-3b8d2f61c7a4";

// The version is sent as a text because the route refuses a number there.
std::string FetchBody(int plays, const std::string& version) {
    return Json{{"userAttributes", {{"playCount", plays}}}, {"appAttributes", {{"versionNumber", version}}}}
        .dump();
}

std::string Session(HttpClient& c) {
    return c.Post("/auth/v1/anonymous", "").json().value("sessionToken", "");
}

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time from sharing a file.
        file = std::filesystem::temp_directory_path() /
               ("tallowen-config-" + std::to_string(getpid()) + ".json");
        // Written before the server starts, since a server without a valid file doesn't come up.
        // The rule turns ADS on from 10 plays.
        Write(R"({"environments": {"env-a": {"settings": {"SPEED": 1.5, "ADS": false},
                  "rules": [{"when": {"playCount": {"min": 10}}, "settings": {"ADS": true}}]}}})");
        auto o = ServerFixture::TestOptions();
        o.configFile = file.string();
        // A short interval, so that the reload test needn't wait long.
        o.configCheckInterval = std::chrono::milliseconds(10);
        fixture = std::make_unique<ServerFixture>(o);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test uses the client
        // that hasn't been made yet.
        ASSERT_TRUE(fixture->started()) << fixture->error();
        client = std::make_unique<HttpClient>(fixture->port());
        token = Session(*client);
    }
    void TearDown() override {
        // The server goes first; otherwise its regular look at the file could find it gone.
        fixture.reset();
        std::filesystem::remove(file);
    }
    void Write(const std::string& text) {
        // Written aside and renamed, as an editor or a deployment would, so no check sees half a file.
        auto tmp = file.string() + ".new";
        // The unnamed stream is closed at the end of this statement, so the text is complete on
        // disk before the rename.
        std::ofstream(tmp) << text;
        std::filesystem::rename(tmp, file);
    }
    HttpReply Fetch(const std::string& env, const std::string& body) {
        return client->Post("/config/v1/" + env, body, token);
    }
    // Fetches until `done` holds for the answer (the file is looked at every 10 ms), two seconds at most.
    template <class F>
    HttpReply FetchUntil(F done) {
        HttpReply r;
        for (int i = 0; i < 200; ++i) {
            r = Fetch("env-a", FetchBody(0, "1.61"));
            if (done(r)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Also reached when `done` never held: the caller gets the last reply and has to check it.
        return r;
    }
    std::filesystem::path file;
    std::unique_ptr<ServerFixture> fixture;
    std::unique_ptr<HttpClient> client;
    std::string token;
};

TEST_F(ConfigTest, SettingsFollowThePlayCount) {
    auto fresh = Fetch("env-a", FetchBody(0, "1.61"));
    ASSERT_EQ(fresh.status, 200) << fresh.body;
    // Compares the whole object, so an extra setting would fail as well.
    EXPECT_EQ(fresh.json()["settings"], Json::parse(R"({"SPEED": 1.5, "ADS": false})"));
    EXPECT_EQ(fresh.json()["environmentId"], "env-a");
    // Exactly the rule's minimum, so the bound is included.
    EXPECT_EQ(Fetch("env-a", FetchBody(10, "1.61")).json()["settings"]["ADS"], true);
    EXPECT_EQ(Fetch("env-a", "{}").json()["settings"]["ADS"], false)
        << "absent attributes count as 0 and empty";
}

TEST_F(ConfigTest, UnknownEnvironmentIs404AndNoSessionIs401) {
    EXPECT_EQ(Fetch("env-b", FetchBody(0, "1.61")).status, 404);
    // Goes past Fetch, which would send the token. The environment exists, so the refusal is about
    // the session.
    EXPECT_EQ(client->Post("/config/v1/env-a", FetchBody(0, "1.61")).status, 401);
}

TEST_F(ConfigTest, WrongTypesAndRangesAre400WithAReason) {
    // 2147483648 is one above the largest signed 32-bit number and 18446744073709551615 is the
    // largest unsigned 64-bit one. Both must be refused for their range, not wrap round into a
    // small or negative count. A number in quotes or with a fraction isn't converted either.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"userAttributes": {"playCount": "3"}})", "playCount must be an integer"},
        {R"({"userAttributes": {"playCount": 1.5}})", "playCount must be an integer"},
        {R"({"userAttributes": {"playCount": -1}})", "between 0 and 2147483647"},
        {R"({"userAttributes": {"playCount": 2147483648}})", "between 0 and 2147483647"},
        {R"({"userAttributes": {"playCount": 18446744073709551615}})", "between 0 and 2147483647"},
        {R"({"appAttributes": {"versionNumber": 161}})", "versionNumber must be a text"},
        {R"({"appAttributes": []})", "appAttributes must be an object"},
        {R"([1, 2])", "must be an object"},
        {R"({"userAttributes": )", "invalid JSON"},
    };
    for (auto [body, reason] : cases) {
        auto r = Fetch("env-a", body);
        EXPECT_EQ(r.status, 400) << body;
        EXPECT_NE(r.json().value("error", "").find(reason), std::string::npos) << body << " -> " << r.body;
    }
    // Deep enough to break a recursive parser, still under the body limit.
    auto deep = Fetch("env-a", std::string(30000, '[') + std::string(30000, ']'));
    EXPECT_EQ(deep.status, 400);
    // 100000 bytes exceed the body limit, so the answer is about size, though the brackets are
    // also unclosed. The 60000 bytes above were still read and refused as content.
    EXPECT_EQ(Fetch("env-a", std::string(100000, '[')).status, 413);
    EXPECT_EQ(Fetch("env-a", FetchBody(0, "1.61")).status, 200) << "still serving";
}

TEST_F(ConfigTest, AChangedFileIsServedAndABrokenOneKeepsThePrevious) {
    // This file has neither ADS nor rules, so the comparison of all settings below shows that a
    // new file replaces the old one and isn't merged into it.
    Write(R"({"environments": {"env-a": {"settings": {"SPEED": 2.5}}}})");
    // Until the reload SPEED is still 1.5, which keeps the loop going.
    auto changed =
        FetchUntil([](const HttpReply& r) { return r.json()["settings"].value("SPEED", 0.0) == 2.5; });
    EXPECT_EQ(changed.json()["settings"], Json::parse(R"({"SPEED": 2.5})"));
    std::string version = changed.json()["configVersion"];

    Write(R"({"environments": {"env-a": {"settings": )");
    // Waits for the log line, because the answers themselves aren't meant to change: up to 200
    // rounds of 10 ms.
    for (int i = 0; i < 200 && !fixture->LogContains("the previous configuration stays in service"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fixture->LogContains("the previous configuration stays in service"));
    auto kept = Fetch("env-a", FetchBody(0, "1.61"));
    EXPECT_EQ(kept.json()["settings"]["SPEED"], 2.5);
    // The version stays as well, so the broken file left no trace in the reply.
    EXPECT_EQ(kept.json()["configVersion"], version);
}

TEST(ConfigStart, ABrokenFileStopsTheStartWithItsReason) {
    auto path = std::filesystem::temp_directory_path() / ("tallowen-bad-config-" + std::to_string(getpid()));
    // Valid JSON with the wrong type inside, so the refusal comes from checking the content and
    // not from the parser.
    std::ofstream(path) << R"({"environments": 3})";
    auto o = ServerFixture::TestOptions();
    o.configFile = path.string();
    ServerFixture f(o);
    // At the start there is no previous configuration to fall back on, so the server doesn't come
    // up.
    EXPECT_FALSE(f.started());
    EXPECT_NE(f.error().find("environments"), std::string::npos) << f.error();
    std::filesystem::remove(path);
}

TEST_F(ServerTest, ShippedConfigurationMakesTheThreeBotLevelsDiffer) {
    std::string token = Session(client);
    auto r = client.Post(std::string("/config/v1/") + kShippedEnvironment, FetchBody(0, "1.61"), token);
    ASSERT_EQ(r.status, 200) << r.body;
    auto s = r.json()["settings"];
    // Strictly falling from easy to hard: two levels with the same value would fail.
    EXPECT_GT(s["BOT_EASY_FREQUENCY"].get<double>(), s["BOT_NORMAL_FREQUENCY"].get<double>());
    EXPECT_GT(s["BOT_NORMAL_FREQUENCY"].get<double>(), s["BOT_HARD_FREQUENCY"].get<double>());
    EXPECT_EQ(s["LATEST_VERSION_NUMBER"], 161);
    EXPECT_EQ(s["ENABLE_GAMEEND_AD"], false);
    // The same request with 10 plays instead of 0; the play count alone switches the setting on.
    auto veteran =
        client.Post(std::string("/config/v1/") + kShippedEnvironment, FetchBody(10, "1.61"), token);
    EXPECT_EQ(veteran.json()["settings"]["ENABLE_GAMEEND_AD"], true);
}

}  // namespace
}  // namespace services::test
