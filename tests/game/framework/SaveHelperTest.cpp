/*
 * Runs SaveHelper on top of a real SaveManager component and a real preferences file. The fixture
 * deletes the file and then acts out a launch, and a test acts out a further launch by calling
 * NewRun again. Values are read through the helper and at times straight from Preferences, to tell
 * what is held by the store from what was written through.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "game/StoreTestSupport.h"
#include "game/framework/SaveHelper.h"

using namespace tallowen;
using engine::LogCapture;
using engine::Preferences;

namespace {

class SaveHelperTest : public ::testing::Test {
protected:
    // The file has to go before NewRun, as Init registers the variables there and would keep
    // values left by an earlier test.
    void SetUp() override {
        test::RemovePreferencesFile();
        NewRun();
    }
    void TearDown() override { test::RemovePreferencesFile(); }

    // A later launch: the file reopened, a new store woken, the boot's "Init Save" step run.
    static void NewRun() {
        Preferences::Close();
        if (SaveManager::Instance()) Object::Destroy(SaveManager::Instance()->gameObject());
        // The step between destroying the old store and creating the next gives the destruction a
        // frame to take effect, so that Init finds the new component as Instance().
        engine::Engine::Step(0.016);
        GameObject::Create("SaveManager")->AddComponent<SaveManager>();
        SaveHelper::Init("ignored");
    }
};

}  // namespace

TEST_F(SaveHelperTest, FirstRunDefaultsAndASecondRunKeepsThem) {
    EXPECT_EQ(SaveHelper::KEY_WELCOME, "welcome." + Application::version());
    std::vector<std::string> names;
    for (auto& [name, v] : SaveManager::Instance()->variables()) names.push_back(name);
    // The list is in registration order, so a variable added to Init has to be added here at the
    // same place.
    EXPECT_EQ(names,
              (std::vector<std::string>{"PlayCount", "notifications_on", "notifications_dontAsk", "music_on",
                                        "sound_on", "UserConsent", "welcome.1.61", "selected_theme"}));
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_PLAYCOUNT), 0);
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_MUSIC_ON), 1);
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_SOUND_ON), 1);
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_NOTIFICATIONS_ON), 0);
    EXPECT_EQ(SaveHelper::GetString(SaveHelper::KEY_PLAYER_THEME), SaveHelper::DefaultThemeValue);

    // Each value written differs from its default (music 1, welcome 0), so a launch that put the
    // defaults back would show.
    SaveHelper::Set(SaveHelper::KEY_MUSIC_ON, 0);
    SaveHelper::Set(SaveHelper::KEY_WELCOME, 1);
    SaveHelper::Set(SaveHelper::KEY_PLAYER_THEME, std::string("{\"bgColor\":\"000000\"}"));

    NewRun();
    // The version is appended to the key's first text, not once more per launch.
    EXPECT_EQ(SaveHelper::KEY_WELCOME, "welcome.1.61");
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_MUSIC_ON), 0);
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_WELCOME), 1);
    EXPECT_EQ(SaveHelper::GetString(SaveHelper::KEY_PLAYER_THEME), "{\"bgColor\":\"000000\"}");
}

TEST_F(SaveHelperTest, ANewVersionHasItsOwnWelcomeFlag) {
    // Stands for the flag left by another version; the current key is welcome.1.61, so it starts
    // from 0 and the old entry stays.
    Preferences::SetInt("welcome.1.60", 1);
    NewRun();
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_WELCOME), 0);
    EXPECT_EQ(Preferences::GetInt("welcome.1.60"), 1);
}

TEST_F(SaveHelperTest, IncrementsAndTheStoresErrorsShowThrough) {
    SaveHelper::Set(SaveHelper::KEY_PLAYCOUNT, 41);
    SaveHelper::IncrementInt(SaveHelper::KEY_PLAYCOUNT, 1);
    EXPECT_EQ(Preferences::GetInt("PlayCount"), 42);
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_PLAYCOUNT), 42);

    LogCapture log;
    // The theme is a text, so both increments are refused with the same line, hence the count of
    // 2.
    SaveHelper::IncrementInt(SaveHelper::KEY_PLAYER_THEME, 1);
    SaveHelper::IncrementFloat(SaveHelper::KEY_PLAYER_THEME, 1);
    EXPECT_EQ(log.Count("SaveManager: IncrementValue - ( name selected_theme ), does not support this type"),
              2);

    EXPECT_FALSE(SaveHelper::Contains("never_registered"));
    EXPECT_TRUE(log.Has("SaveManager: ContainsVariable - ( name never_registered ), does not exists"));
    EXPECT_TRUE(SaveHelper::Contains(SaveHelper::KEY_SOUND_ON));
    // The lowest float marks an unknown name, since 0 could be a real value.
    EXPECT_EQ(SaveHelper::GetFloat("never_registered"), -3.4028235e38f);
    EXPECT_EQ(SaveHelper::GetString("never_registered"), "-NA-");
}

TEST_F(SaveHelperTest, WithoutAStoreCallsGiveTheFallbacksAndSaySo) {
    Object::Destroy(SaveManager::Instance()->gameObject());
    engine::Engine::Step(0.016);
    LogCapture log;
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_PLAYCOUNT), INT_MIN);
    SaveHelper::Set(SaveHelper::KEY_PLAYCOUNT, 3);
    EXPECT_FALSE(SaveHelper::Contains(SaveHelper::KEY_PLAYCOUNT));
    // One line for each of the three calls above: GetInt, Set and Contains.
    EXPECT_EQ(log.Count("SaveHelper: no save store is bound"), 3);
    // Still the 0 stored by Init: the Set of 3 got nowhere, and -1 would mean that the key is
    // gone.
    EXPECT_EQ(Preferences::GetInt("PlayCount", -1), 0);
}
