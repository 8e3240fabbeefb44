// The settings popup in the game scene: the notifications switch opens in the stored state, asks
// for the permission when turned on and stores the answer, and stores 0 before push messaging stops;
// the language picked there is the one the next run opens in.
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Text.h"
#include "engine/ui/kit/Switch.h"
#include "game/framework/LanguageChoice.h"
#include "tests/scenarios/GameSceneFixture.h"

namespace tallowen::test {
namespace {

// Drives the real scene by clicking widget paths and waiting for popups, then checks three places:
// the live widget, the stored preference and the captured log. Preferences that a launch has to
// find are written before LaunchWelcomed, and widgets are looked up only after the popup holding
// them is open. Both fixtures here return null from their open helpers when the widget is missing,
// so each test asserts the pointer before relying on it.
struct SettingsNotifications : GameSceneFixture {
    engine::Switch* OpenSwitch() {
        Click("Canvas/Menu/Settings");
        runner.Wait(0.5);
        GameObject* go = GameObject::Find("Canvas/SettingsPopup/Content/ToggleNotifications");
        return go ? go->GetComponent<engine::Switch>() : nullptr;
    }
    // Index of the first captured line containing the text, or npos. Indices follow logging order,
    // so comparing two of them tells which event was logged first.
    static size_t LineAt(const std::string& text) {
        auto lines = Debug::Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text.find(text) != std::string::npos) return i;
        return std::string::npos;
    }
};

TEST_F(SettingsNotifications, DontAskShowsOffEvenWhenStoredOn) {
    engine::Preferences::SetInt("notifications_dontAsk", 1);
    engine::Preferences::SetInt("notifications_on", 1);
    LaunchWelcomed();
    auto* toggle = OpenSwitch();
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isOn);
}

TEST_F(SettingsNotifications, TurningOnAndAnsweringNoTurnsItBackOffAndStoresZero) {
    LaunchWelcomed();
    auto* toggle = OpenSwitch();
    ASSERT_NE(toggle, nullptr);
    // The later click flips the switch, so it asks for the permission only if the switch starts
    // off.
    ASSERT_FALSE(toggle->isOn);
    Click("Canvas/SettingsPopup/Content/ToggleNotifications");
    EXPECT_EQ(Events("notification_prompt"), 1);
    runner.Wait(0.5);
    Click("Canvas/NotificationPopup/NoButton");
    runner.Wait(0.5);
    EXPECT_FALSE(toggle->isOn);
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_NOTIFICATIONS_ON), 0);
}

TEST_F(SettingsNotifications, AllowedItStoresOneAndTurningOffStoresZeroBeforeMessagingStops) {
    LaunchWelcomed();
    auto* toggle = OpenSwitch();
    ASSERT_NE(toggle, nullptr);
    Click("Canvas/SettingsPopup/Content/ToggleNotifications");
    runner.Wait(0.5);
    Click("Canvas/NotificationPopup/YesButton");
    runner.Wait(0.5);
    Click("PermissionDialog/Card/Allow");
    runner.Wait(0.2);
    EXPECT_TRUE(toggle->isOn);
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_NOTIFICATIONS_ON), 1);
    EXPECT_NE(LineAt("FirebaseManager: EnableNotifications"), std::string::npos);

    // LineAt returns the first match, so lines from the launch and from turning on must go before
    // the order of turning off is measured.
    Debug::ClearCapture();
    Click("Canvas/SettingsPopup/Content/ToggleNotifications");
    EXPECT_FALSE(toggle->isOn);
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_NOTIFICATIONS_ON), 0);
    size_t stored = LineAt("name notifications_on, value 0");
    size_t stopped = LineAt("FirebaseManager: DisableNotification");
    // Only this index needs the check: a missing stored line gives npos, the largest size_t, and
    // the comparison below then fails by itself.
    ASSERT_NE(stopped, std::string::npos);
    EXPECT_LT(stored, stopped);
}

struct SettingsLanguage : GameSceneFixture {
    // The current language is static state that outlives the fixture, so it goes back to English
    // whatever the test picked.
    void TearDown() override { Localization::SetCurrentLanguage("en"); }
    // What the next start of the game sees: nothing in memory, the preferences file read again.
    void Relaunch() {
        // The resets come first; console, screen size and scenes are then set up again before the
        // launch. Widget pointers taken before this call must not be used after it.
        engine::Engine::Reset();
        Localization::Reset();
        engine::Preferences::Close();
        Debug::SetConsoleEnabled(false);  // as the test programs keep it
        Screen::SetSize(540, 960);
        RegisterGameScenes();
        LaunchWelcomed();
    }
    engine::Dropdown* OpenDropdown() {
        Click("Canvas/Menu/Settings");
        runner.Wait(0.5);
        GameObject* go = GameObject::Find("Canvas/SettingsPopup/Content/DropdownLocalization");
        return go ? go->GetComponent<engine::Dropdown>() : nullptr;
    }
};

TEST_F(SettingsLanguage, TheLanguagePickedIsTheOneTheNextRunOpensIn) {
    LaunchWelcomed();
    ASSERT_NE(OpenDropdown(), nullptr);
    Click("Canvas/SettingsPopup/Content/DropdownLocalization");
    // Items are numbered from 0, so this is the second language in the list.
    Click("Canvas/Dropdown List/Item 1");
    ASSERT_EQ(Localization::currentLanguageCode(), "fr");

    Relaunch();
    EXPECT_EQ(Localization::currentLanguageCode(), "fr");
    engine::Dropdown* dropdown = OpenDropdown();
    ASSERT_NE(dropdown, nullptr);
    // The dropdown's value is an index into its options, so this checks the entry shown as
    // selected, and the title below checks that the texts follow it.
    EXPECT_EQ(dropdown->options.at(static_cast<size_t>(dropdown->value())).text, "Français");
    EXPECT_EQ(GameObject::Find("Canvas/SettingsPopup/Title")->GetComponent<engine::Text>()->text, "Réglages");
}

TEST_F(SettingsLanguage, AKeptLanguageNoLongerOfferedIsForgottenAndTheDefaultStays) {
    engine::Preferences::SetString(LanguageChoice::kKey, "tlh");
    // Capturing starts before the launch because the stored code is rejected during it.
    LogCapture log;
    LaunchWelcomed();
    EXPECT_EQ(Localization::currentLanguageCode(), "en");
    EXPECT_TRUE(log.Contains("LanguageChoice: the kept language \"tlh\" is not offered"));
    // With the key removed, the following start finds no kept choice to reject.
    EXPECT_FALSE(engine::Preferences::HasKey(LanguageChoice::kKey));
}

}  // namespace
}  // namespace tallowen::test
