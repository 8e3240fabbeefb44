// The SDK start, the notification dialogue over the game scene, and push messaging.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/MainThreadQueue.h"
#include "game/framework/EventsManager.h"
#include "game/services/FirebaseManager.h"
#include "platform/Firebase.h"
#include "platform/OsBridge.h"
#include "platform/Permission.h"
#include "platform/SystemDialog.h"
#include "platform/cloud/CloudServices.h"
#include "tests/scenarios/GameSceneFixture.h"
#include "tests/server/ServerFixture.h"

using namespace tallowen;
using platform::Permission;
using platform::PermissionAnswer;
using platform::PermissionState;
using services::test::ServerFixture;

namespace {
// Runs the real game scene with the system's permission dialog and settings screen replaced by
// callbacks. A test sets systemAnswer or grantInSettings first, triggers the request, then reads
// the counters the callbacks filled in.
struct Notifications : tallowen::test::GameSceneFixture {
    FirebaseManager* fm = nullptr;
    int systemRequests = 0;
    bool offeredDontAsk = false;
    // Empty stands for a dialog dismissed without a choice, which is still passed on as an answer.
    std::optional<PermissionAnswer> systemAnswer;
    bool grantInSettings = false;

    void SetUp() override {
        GameSceneFixture::SetUp();
        platform::AppSettingsScreen::ResetForTests();
        platform::Messaging::ResetForTests();
        platform::FirebaseApp::ResetForTests();
        Permission::SetState(Permission::PostNotifications, PermissionState::NotAsked);
        // Answers inside the call, so no dialog is drawn and the test needs no click for the
        // system's part. The value is read at the time of the request, so it can be changed
        // between two requests.
        Permission::SetPresenter([this](const std::string&, bool offerDontAsk, auto answer) {
            ++systemRequests;
            offeredDontAsk = offerDontAsk;
            answer(systemAnswer);
        });
        platform::AppSettingsScreen::SetOpener([this](const std::string&) {
            if (grantInSettings)
                Permission::SetState(Permission::PostNotifications, PermissionState::Granted);
        });
        LaunchWelcomed();
        fm = FirebaseManager::Instance();
        ASSERT_NE(fm, nullptr);
        // The scene starts the SDK by itself and the result comes back from a worker thread.
        // Waiting for it here keeps a late completion from setting app or adding log lines in the
        // middle of a test.
        ASSERT_TRUE(FramesUntil([this] { return fm->app != nullptr; }));  // the scene's own start
        fm->app = nullptr;
    }
    // The scene may log lines of its own, so exact comparisons are made only on those starting
    // with the manager's prefix.
    static std::vector<std::string> OwnLines(const LogCapture& log) {
        std::vector<std::string> out;
        for (auto& t : log.Texts())
            if (t.rfind("FirebaseManager: ", 0) == 0) out.push_back(t);
        return out;
    }
    // This platform state is static and outlives the fixture. The service address is reset as
    // well, because the messaging test points it at a server that exists only while that test
    // runs.
    void TearDown() override {
        platform::AppSettingsScreen::ResetForTests();
        platform::Messaging::ResetForTests();
        platform::FirebaseApp::ResetForTests();
        platform::cloud::CloudServices::SetAddress("");
    }
    // Frames until `done` holds, for continuations that come back from worker threads.
    template <class F>
    bool FramesUntil(F done) {
        // Gives up after 400 rounds of 5 ms, so at least two seconds. The condition is tested
        // before each round and once more at the end, so it must be repeatable and free of side
        // effects.
        for (int i = 0; i < 400 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            runner.Frame();
        }
        return done();
    }
};
}  // namespace

TEST_F(Notifications, TheDialogueAnswersOnceOnEveryBranch) {
    struct Row {
        const char* name;
        bool granted;
        int notificationsOn, dontAsk;
        const char* button;  // nullptr: no popup expected
        std::optional<PermissionAnswer> system;
        bool grantInSettings;
        int answer;
        int requests, settingsOpened, dontAskAfter;
    };
    // Take "don't ask again": the player presses yes, the system is asked once and refuses for
    // good, the answer is 0 and the saved flag goes from 0 to 1. The next row starts with that
    // flag at 1, so the system is not asked and the settings screen opens instead. Even when the
    // player grants the permission there, the answer stays 0, as the last row shows.
    const Row rows[] = {
        {"granted and on", true, 1, 0, nullptr, {}, false, 1, 0, 0, 0},
        {"granted and off, yes", true, 0, 0, "YesButton", {}, false, 1, 0, 0, 0},
        {"granted and off, no", true, 0, 0, "NoButton", {}, false, 0, 0, 0, 0},
        {"not granted, system grants", false, 0, 0, "YesButton", PermissionAnswer::Granted, false, 1, 1, 0,
         0},
        {"not granted, system denies", false, 0, 0, "YesButton", PermissionAnswer::Denied, false, 0, 1, 0, 0},
        {"not granted, dismissed", false, 0, 0, "YesButton", std::nullopt, false, 0, 1, 0, 0},
        {"not granted, don't ask again", false, 0, 0, "YesButton", PermissionAnswer::DeniedAndDontAskAgain,
         false, 0, 1, 0, 1},
        {"don't ask: settings", false, 0, 1, "YesButton", {}, false, 0, 0, 1, 1},
        {"don't ask: granted in settings", false, 0, 1, "YesButton", {}, true, 0, 0, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every input is written anew for each row, since the permission and the don't-ask flag
        // both keep what the previous row's answer left in them.
        Permission::SetState(Permission::PostNotifications,
                             row.granted ? PermissionState::Granted : PermissionState::NotAsked);
        SaveHelper::Set(SaveHelper::KEY_NOTIFICATIONS_ON, int32_t{row.notificationsOn});
        SaveHelper::Set(SaveHelper::KEY_NOTIFICATIONS_DONTASK, int32_t{row.dontAsk});
        systemRequests = 0;
        systemAnswer = row.system;
        grantInSettings = row.grantInSettings;
        // The counter runs on across the rows, so only the difference belongs to this one.
        int before = platform::AppSettingsScreen::timesOpened();
        platform::Analytics::ClearEvents();
        // Collecting the answers in a list makes a second call of the callback show up as an extra
        // element, which a single variable would hide.
        std::vector<int> answers;
        fm->AskNotificationPermission("settings", [&](int a) { answers.push_back(a); });
        EXPECT_EQ(Events("notification_prompt"), row.button ? 1 : 0);
        EXPECT_EQ(CountNamed("NotificationPopup"), row.button ? 1 : 0);
        if (row.button) {
            runner.Wait(0.4);
            Click(std::string("Canvas/NotificationPopup/") + row.button);
        }
        runner.Frames(3);
        EXPECT_EQ(answers, std::vector<int>{row.answer});
        EXPECT_EQ(systemRequests, row.requests);
        EXPECT_EQ(platform::AppSettingsScreen::timesOpened() - before, row.settingsOpened);
        EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_NOTIFICATIONS_DONTASK), row.dontAskAfter);
        EXPECT_EQ(SaveHelper::GetInt(SaveHelper::KEY_NOTIFICATIONS_ON), row.notificationsOn);  // callers' key
        // Leaves the popup time to disappear; the next row counts popups by name and would
        // otherwise find two.
        runner.Wait(0.5);
    }
}

// Sends three requests through the same callbacks while the stored state moves from not asked to
// denied to denied for good, and checks what each state lets the system offer.
TEST_F(Notifications, TheSystemOffersDontAskAgainOnlyAfterADenialAndRemembersIt) {
    std::vector<std::string> heard;
    platform::PermissionCallbacks cb;
    cb.PermissionGranted = [&](const std::string&) { heard.push_back("granted"); };
    cb.PermissionDenied = [&](const std::string&) { heard.push_back("denied"); };
    cb.PermissionDeniedAndDontAskAgain = [&](const std::string&) { heard.push_back("dont ask"); };
    systemAnswer = PermissionAnswer::Denied;
    Permission::RequestUserPermission(Permission::PostNotifications, cb);
    EXPECT_FALSE(offeredDontAsk);
    systemAnswer = PermissionAnswer::DeniedAndDontAskAgain;
    Permission::RequestUserPermission(Permission::PostNotifications, cb);
    EXPECT_TRUE(offeredDontAsk);
    Permission::RequestUserPermission(Permission::PostNotifications, cb);  // answered without a dialog
    runner.Frame();
    // Three answers were heard but the presenter ran only twice: the third request was answered
    // from the remembered state.
    EXPECT_EQ(systemRequests, 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"denied", "dont ask", "dont ask"}));
    // Reads the file itself, because the state held in memory would satisfy the checks above even
    // if nothing had been written.
    std::ifstream stored(engine::Application::dataFolder() + "/os/permissions.json");
    std::stringstream text;
    text << stored.rdbuf();
    EXPECT_NE(text.str().find("denied_dont_ask_again"), std::string::npos);
}

TEST_F(Notifications, TheDrawnDialogAndSettingsScreenAnswerThePlayer) {
    // Clearing the fixture's callbacks brings back the drawn dialog and settings screen, which
    // wait for clicks instead of answering at once.
    Permission::SetPresenter(nullptr);
    platform::AppSettingsScreen::SetOpener(nullptr);
    // Neither 0 nor 1, so a callback that never ran cannot pass for an answer.
    int answer = -1;
    SaveHelper::Set(SaveHelper::KEY_NOTIFICATIONS_ON, int32_t{0});
    fm->AskNotificationPermission("settings", [&](int a) { answer = a; });
    runner.Wait(0.4);
    Click("Canvas/NotificationPopup/YesButton");
    ASSERT_TRUE(platform::SystemDialog::IsOpen("PermissionDialog"));
    // Press returns false for a button that is not there. SetUp put the permission back to not
    // asked, and the don't-ask button is offered only after a denial.
    EXPECT_FALSE(platform::SystemDialog::Press("PermissionDialog", "DontAskAgain"));  // not offered yet
    Click("PermissionDialog/Card/Allow");
    runner.Frame();
    EXPECT_EQ(answer, 1);
    EXPECT_FALSE(platform::SystemDialog::IsOpen("PermissionDialog"));
    EXPECT_TRUE(FirebaseManager::WasNotificationAlreadyGranted());

    FirebaseManager::OpenAppSettings();
    ASSERT_TRUE(platform::SystemDialog::IsOpen("AppSettingsScreen"));
    Click("AppSettingsScreen/Card/ToggleNotifications");
    // The switch takes effect at once, before the screen is left with Back.
    EXPECT_FALSE(FirebaseManager::WasNotificationAlreadyGranted());
    Click("AppSettingsScreen/Card/Back");
    EXPECT_FALSE(platform::SystemDialog::IsOpen("AppSettingsScreen"));
}

TEST_F(Notifications, AppSettingsGoesThroughTheBridgeAndSwallowsItsErrors) {
    std::string opened;
    platform::AppSettingsScreen::SetOpener([&](const std::string& package) { opened = package; });
    LogCapture log;
    FirebaseManager::OpenAppSettings();
    EXPECT_EQ(opened, Application::identifier());
    // Counts the bridge objects still held. It must be zero after a successful call and, further
    // down, after a failed one, so the error path has to release them too.
    EXPECT_EQ(platform::OsBridge::liveObjects(), 0);

    // Without an activity the bridge call fails. The flag is static, so it is put back right after
    // the call, before any check.
    platform::OsBridge::SetActivityPresent(false);
    opened.clear();
    FirebaseManager::OpenAppSettings();
    platform::OsBridge::SetActivityPresent(true);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(platform::OsBridge::liveObjects(), 0);
    // The capture spans both calls, so this also shows that the successful one logged nothing.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
    // The bridge does throw to its caller; it is OpenAppSettings that catches the exception and
    // turns it into one log line.
    EXPECT_THROW(platform::AndroidJavaClass("android.app.NoSuchThing"), platform::JavaException);
}

TEST_F(Notifications, AnAvailableSdkAnnouncesItselfOnTheMainThread) {
    // An empty forced status leaves the dependency check to its normal result; a set one replaces
    // it.
    struct Row {
        std::optional<platform::DependencyStatus> forced;
        const char* line;
        int raised;
    };
    const Row rows[] = {
        {std::nullopt, "FirebaseManager: Initialized Firebase SDK", 1},
        {platform::DependencyStatus::UnavailableUpdaterequired,
         "FirebaseManager: Could not resolve all Firebase dependencies: UnavailableUpdaterequired", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        platform::FirebaseApp::ResetForTests();
        platform::FirebaseApp::ForceDependencyStatus(row.forced);
        // Without this the second row, which expects no app, would still see the one the first row
        // created.
        fm->app = nullptr;
        int raised = 0;
        bool onMain = false;
        EventCallback listener(this, "initialized", [&] {
            ++raised;
            onMain = engine::MainThreadQueue::IsMainThread();
        });
        EventsManager::SubscribeEventListener(TriggerEventType::FIREBASE_INITIALIZED, listener);
        LogCapture log;
        fm->InitializeFirebase();
        EXPECT_TRUE(FramesUntil([&] { return log.CountContaining("FirebaseManager: ") > 0; }));
        // The log line alone ends the wait above; these frames let the event arrive and would also
        // reveal a second line or a second event.
        runner.Frames(3);
        EXPECT_EQ(OwnLines(log), std::vector<std::string>{row.line});
        EXPECT_EQ(raised, row.raised);
        EXPECT_EQ(fm->app != nullptr, row.raised == 1);
        if (row.raised) {
            EXPECT_TRUE(onMain);
        }
        // Checked for both rows: the setting holds even when the SDK is reported unavailable.
        EXPECT_EQ(platform::Crashlytics::reportUncaughtExceptionsAsFatal(), true);
        // The listener refers to variables of this loop round, so it must be removed before they
        // go out of scope.
        EventsManager::UnsubscribeEventListener(TriggerEventType::FIREBASE_INITIALIZED, listener);
    }
}

TEST_F(Notifications, MessagingOnAndOffLogsWithoutTheToken) {
    ServerFixture server;
    ASSERT_TRUE(server.started()) << server.error();
    platform::cloud::CloudServices::SetAddress("http://127.0.0.1:" + std::to_string(server.port()));
    // Two captures run side by side: "log" is cleared halfway to count afresh, while "all" keeps
    // every line for the token search at the end.
    LogCapture all, log;
    fm->EnableNotifications();
    EXPECT_EQ(Events("notification_enabled"), 1);  // before the token comes
    ASSERT_TRUE(FramesUntil(
        [&] { return log.Has("FirebaseManager: Get Token Async ") && platform::Messaging::connected(); }));
    // The order is part of the check: callbacks are attached first, the event is sent before any
    // token exists, and both token lines stop after their label, leaving the value out.
    EXPECT_EQ(OwnLines(log), (std::vector<std::string>{
                                 "FirebaseManager: Subscribe Notification Callbacks",
                                 "FirebaseManager: EnableNotifications",
                                 "FirebaseManager: SendEvent_Internal notification_enabled",
                                 "FirebaseManager: Messaging Token Received ",
                                 "FirebaseManager: Get Token Async ",
                             }));
    std::string token = platform::Messaging::CurrentToken();
    // The test stops here on a wrong length, because an empty token would be found in every line
    // and make the searches below meaningless.
    ASSERT_EQ(token.size(), 43u) << "issued by the services";
    // Enabling a second time attaches the message callbacks again. The services then deliver one
    // message, but it is logged twice, which is why the counts below are 2.
    fm->EnableNotifications();
    ASSERT_TRUE(FramesUntil([&] { return log.Count("FirebaseManager: Get Token Async ") == 2; }));
    log.Reset();
    auto sent = server.Client().Post("/messaging/v1/messages", R"({"from": "tallowen"})");
    EXPECT_EQ(sent.json().value("delivered", 0), 1) << sent.body;
    ASSERT_TRUE(FramesUntil([&] { return log.Count("FirebaseManager: Received a new message") == 2; }));
    EXPECT_EQ(log.Count("from: tallowen"), 2);

    fm->DisableNotification();
    ASSERT_TRUE(FramesUntil([&] { return log.Has("FirebaseManager: Deleted Token Async"); }));
    EXPECT_TRUE(log.Has("FirebaseManager: Unsubscribe Notification Callbacks"));
    EXPECT_TRUE(log.Has("FirebaseManager: DisableNotification"));
    EXPECT_EQ(Events("notification_disabled"), 1);
    EXPECT_EQ(platform::Messaging::messageHandlerCount(), 1u);  // one of the two attachments left
    EXPECT_EQ(platform::Messaging::CurrentToken(), "");
    EXPECT_FALSE(platform::Messaging::connected());
    // Uses the copy taken earlier, since the client has already forgotten its token; a 404 shows
    // that the server side no longer knows it either.
    EXPECT_EQ(server.Client().Post("/messaging/v1/messages", R"({"token": ")" + token + R"("})").status, 404)
        << "the services deleted it";

    for (auto& line : all.Texts()) EXPECT_EQ(line.find(token), std::string::npos) << line;
    // Analytics events are also written to a file. Finding a known event name in it first matters,
    // because an unreadable file would give empty text and pass the token search.
    std::ifstream events(platform::Analytics::EventFile());
    std::stringstream text;
    text << events.rdbuf();
    EXPECT_NE(text.str().find("notification_enabled"), std::string::npos) << "the file that was looked at";
    EXPECT_EQ(text.str().find(token), std::string::npos);
    for (auto& line : server.Log()) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(Notifications, MessagesLogOnlyTheirPresentParts) {
    platform::FirebaseMessage full;
    full.notification = platform::FirebaseNotification{"Rematch?", "Your friend waits", {{"duels"}}};
    full.from = "tallowen-services";
    full.link = "https://tallowen.example/?whatsnew";
    // Deliberately not in alphabetical order: the log must list "kind" before "at", as they were
    // given.
    full.data = {{"kind", "rematch"}, {"at", "9"}};
    platform::FirebaseMessage bare;
    // An empty body still gets its line, because the notification itself is present; the missing
    // channel and the unset sender and link get none.
    bare.notification = platform::FirebaseNotification{"Hi", "", std::nullopt};
    struct Row {
        const char* name;
        platform::FirebaseMessage message;
        std::vector<std::string> lines;
    };
    const std::vector<Row> rows = {
        {"everything",
         full,
         {"FirebaseManager: Received a new message", "title: Rematch?", "body: Your friend waits",
          "android channel_id: duels", "from: tallowen-services", "link: https://tallowen.example/?whatsnew",
          "data:", "  kind: rematch", "  at: 9"}},
        {"notification only", bare, {"FirebaseManager: Received a new message", "title: Hi", "body: "}},
        {"nothing", platform::FirebaseMessage{}, {"FirebaseManager: Received a new message"}},
    };
    {
        // The token's own lines come on the main thread before its continuation's: once both are
        // in, nothing of the token is left to arrive during the rows.
        platform::Messaging::SetTokenSource([] { return std::string("tok-0123456789"); });
        LogCapture token;
        // Besides fetching a token, this attaches the callback that logs messages; without it the
        // rows below would log nothing.
        fm->EnableNotifications();
        ASSERT_TRUE(FramesUntil([&] {
            return token.Has("FirebaseManager: Messaging Token Received ") &&
                   token.Has("FirebaseManager: Get Token Async ");
        }));
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        // The callback runs inside Deliver, so the lines can be compared without running a frame.
        platform::Messaging::Deliver(row.message);
        EXPECT_EQ(log.Texts(), row.lines);
    }
}
