// The update check as the component starts: no newer build, a newer one, and a store that fails.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/backends/headless/HeadlessRunner.h"
#include "game/services/HandleAppUpdates.h"
#include "platform/Store.h"
#include "platform/SystemDialog.h"

using namespace tallowen;
using platform::AppUpdateManager;

namespace {
// Starts the update component against a store whose published build the test supplies, and
// compares the log line and the update screen with that build. Check installs the source first,
// since the component asks as it starts, then steps frames until a line appears and returns the
// captured text.
struct Updates : ::testing::Test {
    engine::HeadlessRunner runner;
    void TearDown() override { AppUpdateManager::ResetForTests(); }
    // Starts a component and steps frames until the check has written its line.
    std::vector<std::string> Check(std::optional<int> published) {
        AppUpdateManager::SetPublishedBuildSource([published] { return published; });
        LogCapture log;
        GameObject::Create("StorePrompts")->AddComponent<HandleAppUpdates>();
        // At most 200 rounds with 5 ms of sleep each, so about a second of real time; if no line
        // comes, the list returned is empty and the caller's comparison fails.
        for (int i = 0; i < 200 && log.Texts().empty(); ++i) {
            runner.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        runner.Frames(2);
        return log.Texts();
    }
};
}  // namespace

TEST_F(Updates, WhatTheStorePublishesDecidesTheScreen) {
    int installed = AppUpdateManager::InstalledVersionCode();
    EXPECT_EQ(installed, 161);
    struct Row {
        const char* name;
        std::optional<int> published;
        std::string line;
        bool screen;
    };
    // With 161 installed, 160 and 161 give no update and 162 opens the screen; an empty optional
    // stands for a store that fails.
    const Row rows[] = {
        {"same build", installed, "HandleAppUpdates : No update available", false},
        {"older build", installed - 1, "HandleAppUpdates : No update available", false},
        {"newer build", installed + 1, "HandleAppUpdates : Update Available UpdateAvailable", true},
        {"store away", std::nullopt, "HandleAppUpdates Error : ErrorInternalError", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The counter runs on from row to row, so each row compares the difference.
        int before = AppUpdateManager::updateScreensShown();
        EXPECT_EQ(Check(row.published), std::vector<std::string>{row.line});
        EXPECT_EQ(AppUpdateManager::updateScreensShown() - before, row.screen ? 1 : 0);
        EXPECT_EQ(platform::SystemDialog::IsOpen("UpdateScreen"), row.screen);
        if (row.screen) {
            // Left open, this screen would break the next row, which expects none.
            EXPECT_TRUE(platform::SystemDialog::Press("UpdateScreen", "Cancel"));  // the game goes on
        }
    }
}
