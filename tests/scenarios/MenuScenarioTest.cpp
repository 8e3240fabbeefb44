// The game scene's start-up and its main menu, played headless through clicks and taps.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/ui/Slider.h"
#include "engine/ui/kit/Switch.h"
#include "game/framework/AudioManager.h"
#include "game/framework/EventsManager.h"
#include "game/framework/Utils.h"
#include "game/services/AdsManager.h"
#include "game/services/NuvelServicesManager.h"
#include "tests/scenarios/GameSceneFixture.h"

using namespace tallowen;
using tallowen::test::GameSceneFixture;

namespace {
struct MenuScenario : GameSceneFixture {};

const char* kFullView[] = {"Play", "Customize", "Settings", "HowToPlay", "Info", "Quit"};
const char* kPlayView[] = {"TwoPlayers", "VsBot", "OnlineHost", "OnlineJoin", "Back"};

bool GameObjectShown(const char* name) {
    return GameObject::Find(std::string("Canvas/Menu/") + name) != nullptr;
}

void ExpectView(bool full) {
    for (const char* name : kFullView) EXPECT_EQ(GameObjectShown(name), full) << name;
    for (const char* name : kPlayView) EXPECT_EQ(GameObjectShown(name), !full) << name;
}
}  // namespace

TEST_F(MenuScenario, FirstLaunchOfAVersionWelcomesOnceAndALaterLaunchSkips) {
    LogCapture log;
    Launch();
    const std::string version = Application::version();
    // How to play first, the welcome over it; the menu is already up underneath.
    EXPECT_EQ(CountNamed("HowToPlayPopup"), 1);
    EXPECT_EQ(CountNamed("WelcomePopup"), 1);
    EXPECT_GT(GameObject::Find("Canvas/WelcomePopup")->transform()->GetSiblingIndex(),
              GameObject::Find("Canvas/HowToPlayPopup")->transform()->GetSiblingIndex());
    EXPECT_TRUE(game->menu->gameObject()->activeSelf());
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_WELCOME), 1);
    EXPECT_EQ(SaveHelper::KEY_WELCOME, "welcome." + version);
    EXPECT_TRUE(log.Has("Showing welcome for " + version));
    EXPECT_TRUE(log.Has("FirebaseManager: SendEvent_Internal show_welcome {version=" + version + "}"));
    EXPECT_EQ(Events("show_welcome"), 1);
    EXPECT_EQ(Events("show_howtoplay"), 0);  // only the button sends it
    Click("Canvas/WelcomePopup/OkButton");
    Click("Canvas/HowToPlayPopup/OkButton");
    runner.Wait(0.5);
    EXPECT_EQ(CountNamed("WelcomePopup") + CountNamed("HowToPlayPopup"), 0);

    // The next launch of the same version: no popup, no event. The old scene's Game left the bus,
    // so the new one is the only GOTO_MENU listener.
    log.Reset();
    platform::Analytics::ClearEvents();
    Launch();
    EXPECT_TRUE(log.Has("Skip whowing welcome for " + version));
    EXPECT_FALSE(log.Contains("Showing welcome"));
    EXPECT_EQ(CountNamed("WelcomePopup") + CountNamed("HowToPlayPopup"), 0);
    EXPECT_EQ(Events("show_welcome"), 0);
    EXPECT_TRUE(log.Has("EventsManager: SubscribeEventListener type GOTO_MENU Subscribers count 1"));
}

TEST_F(MenuScenario, TheTwoViewsSwitchAndHiddenButtonsCannotBeClicked) {
    LaunchWelcomed();
    ExpectView(true);
    EXPECT_FALSE(runner.Click("Canvas/Menu/TwoPlayers"));
    Click("Canvas/Menu/Play");
    ExpectView(false);
    EXPECT_FALSE(runner.Click("Canvas/Menu/Settings"));
    Click("Canvas/Menu/Back");
    ExpectView(true);
    // A menu show always comes back to the full view.
    Click("Canvas/Menu/Play");
    game->ShowMenu();
    ExpectView(true);
}

// Each button of the full view and what the player sees after it.
TEST_F(MenuScenario, FullViewButtonsOpenTheirPopupsOverTheMenu) {
    struct Row {
        const char* button;
        const char* popup;
        const char* closeWith;
    };
    const Row rows[] = {
        {"Settings", "SettingsPopup", "CloseButton"},
        {"HowToPlay", "HowToPlayPopup", "OkButton"},
        {"Info", "InfoPopup", "OkButton"},
        {"Quit", "QuitPopup", "NoButton"},
    };
    LaunchWelcomed();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        Click(std::string("Canvas/Menu/") + row.button);
        EXPECT_EQ(CountNamed(row.popup), 1);
        EXPECT_TRUE(game->menu->gameObject()->activeSelf());  // nothing leaves the player on a bare board
        Click(std::string("Canvas/") + row.popup + "/" + row.closeWith);
        runner.Wait(0.5);
        EXPECT_EQ(CountNamed(row.popup), 0);
    }
    EXPECT_EQ(Events("show_howtoplay"), 1);
    EXPECT_FALSE(Application::quitRequested());  // "No" on the quit popup leaves the game running
    Click("Canvas/Menu/Quit");
    Click("Canvas/QuitPopup/YesButton");
    EXPECT_TRUE(Application::quitRequested());
    Application::ResetQuit();
}

TEST_F(MenuScenario, SettingsSwitchesReachTheAudioAndTheAdvertConsent) {
    LaunchWelcomed();
    GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    Click("Canvas/Menu/Settings");
    Click("Canvas/SettingsPopup/Content/ToggleMusic");
    EXPECT_FALSE(AudioManager::instance->music_on);
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_MUSIC_ON), 0);
    Click("Canvas/SettingsPopup/Content/ToggleSound");
    EXPECT_FALSE(AudioManager::instance->sound_on);
    Click("Canvas/SettingsPopup/Content/ToggleTargetedAds");  // no consent given yet: it opened off
    EXPECT_EQ(AdsManager::Instance()->GetConsentStatus(), ConsentStatus::Given);
    Click("Canvas/SettingsPopup/Content/ToggleTargetedAds");
    EXPECT_EQ(AdsManager::Instance()->GetConsentStatus(), ConsentStatus::Denied);
    Click("Canvas/SettingsPopup/Content/ToggleNotifications");  // the popup's own business
    EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_NOTIFICATIONS_ON), 0);
}

// A player who turned the music off sees it off the next time; a "don't ask again" keeps the
// notifications switch off whatever was stored before it.
TEST_F(MenuScenario, SettingsOpenWithTheSavedSwitchStates) {
    engine::Preferences::SetInt("music_on", 0);
    engine::Preferences::SetInt("sound_on", 1);
    engine::Preferences::SetInt("notifications_on", 1);
    engine::Preferences::SetInt("notifications_dontAsk", 1);
    engine::Preferences::SetInt("UserConsent", static_cast<int>(ConsentStatus::Given));
    LaunchWelcomed();
    GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    auto isOn = [](const char* name) {
        GameObject* go = GameObject::Find(std::string("Canvas/SettingsPopup/Content/") + name);
        return go ? go->GetComponent<Switch>()->isOn : std::optional<bool>();
    };
    Click("Canvas/Menu/Settings");
    EXPECT_EQ(isOn("ToggleMusic"), false);
    EXPECT_EQ(isOn("ToggleSound"), true);
    EXPECT_EQ(isOn("ToggleNotifications"), false);
    EXPECT_EQ(isOn("ToggleTargetedAds"), true);
    EXPECT_FALSE(AudioManager::instance->music_on);  // showing the state changed nothing

    Click("Canvas/SettingsPopup/Content/ToggleMusic");
    Click("Canvas/SettingsPopup/Content/ToggleSound");
    Click("Canvas/SettingsPopup/CloseButton");
    runner.Wait(1);
    ASSERT_EQ(CountNamed("SettingsPopup"), 0);
    Click("Canvas/Menu/Settings");
    EXPECT_EQ(isOn("ToggleMusic"), true);
    EXPECT_EQ(isOn("ToggleSound"), false);
}

// With no services to reach, hosting stops at the relay (logged, no action), and joining ends on
// its failure action: the menu stays with a short word on screen.
TEST_F(MenuScenario, LobbyButtonsWithoutServicesReportTheirFailureAndKeepTheMenu) {
    LaunchWelcomed();
    LogCapture log;
    Click("Canvas/Menu/Play");
    Click("Canvas/Menu/OnlineHost");
    runner.Frame();
    EXPECT_TRUE(log.Has("NuvelNetworkManager: CreateLobbyAsync Could not get relayJoinCode"));
    Click("Canvas/Menu/OnlineJoin");
    runner.Frame();
    EXPECT_TRUE(log.Has("Game: Failed to join lobby"));
    EXPECT_TRUE(log.Has("NuvelNetworkManager: QuickJoinLobby Failure"));
    EXPECT_TRUE(game->menu->gameObject()->activeSelf());
    EXPECT_FALSE(game->onlineVS->gameObject()->activeSelf());
}

// The difficulty is read from the remote values at the moment of the choice.
TEST_F(MenuScenario, BotMatchAtEasyUsesTheRemoteEasyInterval) {
    LaunchWelcomed();
    NuvelServicesManager::Instance()->FLOAT_BOT_EASY_FREQUENCY = 0.8f;
    Click("Canvas/Menu/Play");
    Click("Canvas/Menu/VsBot");
    ASSERT_EQ(CountNamed("DifficultyPopup"), 1);
    runner.Wait(0.4);  // opened: the slider is where it is drawn
    // A tap on the slider's left end, the Easy stop (the track spans x 95..445 at this size).
    runner.Tap({100, 485});
    runner.Frame();
    EXPECT_EQ(GameObject::Find("Canvas/DifficultyPopup/Slider")->GetComponent<Slider>()->value(), 0);
    EXPECT_EQ(game->botDifficulty, 0);
    EXPECT_FLOAT_EQ(game->currentBotFrequency, 0.8f);
    Click("Canvas/DifficultyPopup/Play");
    EXPECT_FALSE(game->menu->gameObject()->activeSelf());
    WaitForPlay();
    EXPECT_TRUE(game->playerA->isBot);
    EXPECT_FLOAT_EQ(game->playerA->botFrequency, 0.8f);

    // Out of range: kept as the choice, the interval stays the last one.
    game->SetBotDifficulty(3);
    EXPECT_EQ(game->botDifficulty, 3);
    EXPECT_FLOAT_EQ(game->currentBotFrequency, 0.8f);
}

TEST_F(MenuScenario, MenuShowsLeaveOnePullHandlerPerHalf) {
    LaunchWelcomed();
    game->ShowMenu();
    EventsManager::TriggerEvent(TriggerEventType::GOTO_MENU);  // the customisation screen's way back
    EXPECT_EQ(game->playerA->PlayerPulledEvent.size(), 1u);
    EXPECT_EQ(game->playerB->PlayerPulledEvent.size(), 1u);
    Click("Canvas/Menu/Play");
    Click("Canvas/Menu/TwoPlayers");
    WaitForPlay();
    float y = game->Divider->position().y;
    LogCapture log;
    runner.Tap(Top());
    EXPECT_FLOAT_EQ(game->Divider->position().y, y + game->SingleMove);
    EXPECT_EQ(log.Count("Opponent pulled"), 1);
}

// A colour text that is not a colour paints that place in the default theme's colour; the menu
// and a match still come up.
TEST_F(MenuScenario, ADamagedSavedColourStillShowsTheMenuAndPlays) {
    engine::Preferences::SetString(
        "selected_theme", R"({"type":1,"playerAColor":"zz00zz","playerBColor":"102030","bgColor":"405060"})");
    LaunchWelcomed();
    EXPECT_EQ(game->bg->color, Utils::GetColorFromHex("405060"));
    EXPECT_EQ(game->playerA->body->color, Utils::GetColorFromHex("01acf8"));
    EXPECT_EQ(game->playerB->body->color, Utils::GetColorFromHex("102030"));
    EXPECT_TRUE(game->menu->gameObject()->activeSelf());
    PlayTwoPlayerMatch();
    EXPECT_EQ(CountNamed("ResultPopup"), 1);
}

TEST_F(MenuScenario, EveryDrawingOfTheBoardShowsTheAppliedThemeOnTheMatchSides) {
    engine::Preferences::SetString(
        "selected_theme", R"({"type":1,"playerAColor":"10e020","playerBColor":"e010d0","bgColor":"405060"})");
    Launch();
    runner.Frame();
    const Color a = Utils::GetColorFromHex("10e020"), b = Utils::GetColorFromHex("e010d0");
    auto colorAt = [](const std::string& path) {
        GameObject* go = GameObject::Find(path);
        EXPECT_NE(go, nullptr) << path;
        return go ? go->GetComponent<engine::Image>()->color : Color::Clear();
    };
    // The match: A is the top half.
    EXPECT_EQ(game->playerA->playerSide, PlayerSide::Opponent);
    EXPECT_EQ(game->playerA->body->color, a);
    EXPECT_EQ(game->playerB->body->color, b);
    // The how-to-play board has A on top, the welcome and the title's rope A on the left.
    EXPECT_EQ(colorAt("Canvas/HowToPlayPopup/Board/TopHalf"), a);
    EXPECT_EQ(colorAt("Canvas/HowToPlayPopup/Board/BottomHalf"), b);
    EXPECT_EQ(colorAt("Canvas/WelcomePopup/PlayerA"), a);
    EXPECT_EQ(colorAt("Canvas/WelcomePopup/PlayerB"), b);
    EXPECT_EQ(colorAt("Canvas/Menu/KnotA"), a);
    EXPECT_EQ(colorAt("Canvas/Menu/KnotB"), b);

    // A theme applied later reaches the drawings already on screen.
    auto applied = Customize::GetDefaultThemeObject();
    applied->playerAColor = "0000ff";
    game->loadedThemeObject = applied;
    runner.Frame();
    EXPECT_EQ(colorAt("Canvas/Menu/KnotA"), Utils::GetColorFromHex("0000ff"));
    EXPECT_EQ(colorAt("Canvas/WelcomePopup/PlayerA"), Utils::GetColorFromHex("0000ff"));
}

TEST_F(MenuScenario, TheDifficultySliderTakesTapsBesideItsTrack) {
    LaunchWelcomed();
    Click("Canvas/Menu/Play");
    Click("Canvas/Menu/VsBot");
    runner.Wait(0.4);
    auto* slider = GameObject::Find("Canvas/DifficultyPopup/Slider")->GetComponent<Slider>();
    Vector3 c[4];
    GameObject::Find("Canvas/DifficultyPopup/Slider/Background")->rectTransform()->GetWorldCorners(c);
    const float left = c[0].x, right = c[2].x, middle = (c[0].y + c[1].y) / 2;
    // A fingertip lands a little off the thin track: above or below it, and just past its ends.
    struct Tap {
        Vector2 at;
        float value;
    };
    const Tap taps[] = {{{left - 12, middle + 30}, 0},
                        {{right + 12, middle - 30}, 2},
                        {{(left + right) / 2, middle + 28}, 1},
                        {{left + 5, middle - 28}, 0}};
    for (const Tap& t : taps) {
        SCOPED_TRACE(::testing::Message() << t.at.x << ", " << t.at.y);
        slider->SetValueWithoutNotify(t.value == 1 ? 2 : 1);
        runner.Tap(t.at);
        runner.Frame();
        EXPECT_EQ(slider->value(), t.value);
        EXPECT_EQ(game->botDifficulty, static_cast<int>(t.value));
    }
}
