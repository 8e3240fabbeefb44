// The SDK stand-ins that outlive a run: crash reports and the store's published build, against a
// real services server on loopback.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "engine/Application.h"
#include "platform/Firebase.h"
#include "platform/Store.h"
#include "platform/cloud/CloudServices.h"
#include "tests/server/ServerFixture.h"

namespace fs = std::filesystem;
using services::test::ServerFixture;

namespace {
// With the error_code overload a missing folder counts as zero reports instead of throwing.
int ReportsOnDisk() {
    std::error_code ec;
    int n = 0;
    for (auto& e : fs::directory_iterator(platform::Crashlytics::ReportsFolder(), ec))
        n += e.is_regular_file();
    return n;
}
// Counts log lines, so a report sent twice shows up as 2 even though its file is gone from disk.
int ReportsReceived(const ServerFixture& server) {
    int n = 0;
    for (auto& l : server.Log()) n += l.find("crash report received") != std::string::npos;
    return n;
}
}  // namespace

// The crash happens in a forked child, so the test process survives to read the report from disk
// and then plays the next start itself.
TEST(CrashReports, AnUncaughtErrorIsReportedAndSentOnceAtTheNextStart) {
    std::error_code ec;
    fs::remove_all(platform::Crashlytics::ReportsFolder(), ec);
    platform::cloud::CloudServices::SetAddress("");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::Crashlytics::SetReportUncaughtExceptionsAsFatal(true);
        // Thrown on a thread of its own, where no test harness catches it.
        std::thread([] { throw std::runtime_error("the rope snapped"); }).join();
        // Reached only if the throw did not end the child. _exit leaves without running the test
        // framework's exit code in the copy, and the signal check below then fails.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Writing the report must not swallow the crash: the child still has to die by a signal, as an
    // uncaught exception does through std::terminate and abort.
    EXPECT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(ReportsOnDisk(), 1);
    for (auto& e : fs::directory_iterator(platform::Crashlytics::ReportsFolder())) {
        std::ifstream in(e.path());
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(text.find("the rope snapped"), std::string::npos) << text;
    }

    ServerFixture server;
    ASSERT_TRUE(server.started()) << server.error();
    platform::cloud::CloudServices::SetAddress("http://127.0.0.1:" + std::to_string(server.port()));
    for (int start = 0; start < 2; ++start) {  // two starts: the second has nothing left to send
        // This call also sends the pending reports, in the background, so the loop below polls for
        // up to 300 * 10 ms = 3 seconds until the folder is empty.
        platform::Crashlytics::SetReportUncaughtExceptionsAsFatal(true);
        for (int i = 0; i < 300 && ReportsOnDisk() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Leaves time for a wrongly repeated send to reach the server's log before the reports are
    // counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReportsOnDisk(), 0);
    EXPECT_EQ(ReportsReceived(server), 1);
    platform::cloud::CloudServices::SetAddress("");
}

TEST(CrashReports, AReportStaysWhileTheServerIsAway) {
    std::error_code ec;
    fs::remove_all(platform::Crashlytics::ReportsFolder(), ec);
    fs::create_directories(platform::Crashlytics::ReportsFolder());
    std::ofstream(fs::path(platform::Crashlytics::ReportsFolder()) / "crash-1.txt")
        << "fatal signal SIGSEGV\n";
    // The callback takes the place of the network send; false means the report was not delivered,
    // so it is not counted as sent and its file must stay for a later try.
    int sent = platform::Crashlytics::UploadPendingReports([](const std::string&) { return false; });
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(ReportsOnDisk(), 1);
    fs::remove_all(platform::Crashlytics::ReportsFolder(), ec);
}

// The messaging token is kept in a file of its own that only the owner may read: a link left at its
// name is replaced, never written through.
TEST(MessagingToken, IsKeptInItsOwnOwnerOnlyFile) {
    // The messaging state is static, so it is reset at both ends to keep this test apart from
    // others.
    platform::Messaging::ResetForTests();
    fs::path folder = fs::path(engine::Application::dataFolder());
    fs::path file = folder / "firebase" / "messaging_token";
    fs::path other = folder / "elsewhere.txt";
    fs::create_directories(file.parent_path());
    std::ofstream(other) << "not a token!";
    // create_symlink throws if the name is taken, so no token file may exist at this point.
    fs::create_symlink(other, file);
    platform::Messaging::SetTokenSource([] { return std::string("fresh-token_1"); });
    auto task = platform::Messaging::GetTokenAsync();
    // Waits at most 400 * 5 ms = 2 seconds for the task.
    for (int i = 0; i < 400 && !task.IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(task.IsDone());
    EXPECT_FALSE(task.IsFaulted());
    auto read = [](const fs::path& p) {
        std::string text;
        std::getline(std::ifstream(p), text);
        return text;
    };
    // Had the token been written through the link, this file would now hold it.
    EXPECT_EQ(read(other), "not a token!");
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(read(file), "fresh-token_1");
    // The mask keeps the group and other bits alone: mode 0600 leaves nothing, while 0644 would
    // leave 0044 and fail.
    EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    platform::Messaging::ResetForTests();
    fs::remove(other);
}

TEST(StoreUpdates, ThePublishedBuildComesFromTheServicesServer) {
    auto options = ServerFixture::TestOptions();
    // Two above the installed build, so the store has to report an update whatever the installed
    // number is.
    options.publishedBuild = platform::AppUpdateManager::InstalledVersionCode() + 2;
    ServerFixture server(options);
    ASSERT_TRUE(server.started()) << server.error();
    platform::cloud::CloudServices::SetAddress("http://127.0.0.1:" + std::to_string(server.port()));
    platform::AppUpdateManager store;
    auto op = store.GetAppUpdateInfo();
    for (int i = 0; i < 300 && !op.IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Put back before the first assertion on the result, since a failing ASSERT leaves the test
    // and later tests would inherit the address of a stopped server.
    platform::cloud::CloudServices::SetAddress("");
    ASSERT_TRUE(op.IsSuccessful()) << platform::AppUpdateErrorCodeName(op.Error());
    EXPECT_EQ(op.GetResult()->availability, platform::UpdateAvailability::UpdateAvailable);
    EXPECT_EQ(op.GetResult()->availableVersionCode, options.publishedBuild);

    auto client = server.Client();
    // %20 decodes to a space, which the server refuses in an app name; the next request is valid
    // JSON, but its report is a number and is refused as well.
    EXPECT_EQ(client.Get("/store/v1/apps/bad%20name").status, 400);
    EXPECT_EQ(client.Post("/crashes/v1/reports", R"({"report": 5})").status, 400);
}
