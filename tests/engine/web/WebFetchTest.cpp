// A fetch tells the frame loop when it is done: a loop waiting for answers from other threads wakes
// as soon as the result can be read, whatever the result, instead of sleeping out its turn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine/MainThreadQueue.h"
#include "engine/web/WebFetch.h"
#include "support/FreePort.h"
#include "support/ScriptedHttpServer.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct WakeCase {
    const char* name;
    std::string (*address)(const fs::path& existing);
    WebFetch::Result result;
};

void PrintTo(const WakeCase& c, std::ostream* os) {
    *os << c.name;
}

class WebFetchWake : public ::testing::TestWithParam<WakeCase> {};

TEST_P(WebFetchWake, TheWaitingLoopWakesOnceTheResultIsThere) {
    fs::path file = fs::temp_directory_path() / ("webfetch-wake-" + std::to_string(::getpid()));
    std::ofstream(file) << "hello";
    const uint64_t before = MainThreadQueue::postedFromOtherThreads();
    uint64_t seen = before;
    WebFetch fetch(GetParam().address(file));
    // Each wait is far longer than any of these fetches takes: a wake that never comes fails here,
    // not by timing. A wake that finds the fetch still running came from some other thread.
    while (!fetch.isDone()) {
        ASSERT_TRUE(MainThreadQueue::WaitForPostFromOtherThread(
            seen, std::chrono::steady_clock::now() + std::chrono::seconds(10)))
            << "the fetch ended without waking the frame loop";
        seen = MainThreadQueue::postedFromOtherThreads();
    }
    // Done before the first look counts too: the wake still has to have come (or to come now).
    EXPECT_TRUE(MainThreadQueue::WaitForPostFromOtherThread(
        before, std::chrono::steady_clock::now() + std::chrono::seconds(10)));
    EXPECT_EQ(fetch.result(), GetParam().result) << fetch.error();
    fs::remove(file);
}

INSTANTIATE_TEST_SUITE_P(
    Results, WebFetchWake,
    ::testing::Values(
        WakeCase{"local_file", [](const fs::path& f) { return "file://" + f.string(); },
                 WebFetch::Result::Success},
        WakeCase{"missing_file", [](const fs::path& f) { return "file://" + f.string() + ".gone"; },
                 WebFetch::Result::ConnectionError},
        WakeCase{"refused_connection",
                 [](const fs::path&) {
                     return "http://127.0.0.1:" + std::to_string(tallowen::test::FreeLoopbackPort()) + "/";
                 },
                 WebFetch::Result::ConnectionError},
        WakeCase{"unsupported_address", [](const fs::path&) { return std::string("gopher://x/"); },
                 WebFetch::Result::ConnectionError}),
    [](const ::testing::TestParamInfo<WakeCase>& info) { return std::string(info.param.name); });

// Fetches run on worker threads that stay for the next fetch, each with its own kept connection.
using testsupport::Ok;
using testsupport::Reply;
using testsupport::ScriptedServer;
using testsupport::Seen;
using Clock = std::chrono::steady_clock;

WebFetch::Options Quick() {
    WebFetch::Options o;
    o.connectTimeoutMs = 2000;
    o.totalTimeoutMs = 5000;
    return o;
}

// Waits (at most a few seconds) until `condition` holds.
template <class F>
bool Eventually(F condition) {
    for (auto until = Clock::now() + std::chrono::seconds(5); Clock::now() < until;) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

TEST(WebFetchWorkers, FetchesOneAfterAnotherShareOneConnection) {
    const size_t before = WebFetch::workerCount();  // idle ones left by earlier tests take fetches too
    ScriptedServer server([](const Seen& s) { return Reply{Ok("at " + s.target)}; });
    for (int i = 0; i < 4; ++i) {
        WebFetch fetch(server.Url("/n" + std::to_string(i)), Quick());
        fetch.Wait();
        ASSERT_EQ(fetch.result(), WebFetch::Result::Success) << fetch.error();
        EXPECT_EQ(fetch.text(), "at /n" + std::to_string(i));
    }
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(WebFetch::workerCount(), std::max<size_t>(before, 1));
}

TEST(WebFetchWorkers, APreconnectOpensAWorkersConnectionAndAsksNothing) {
    ScriptedServer server([](const Seen& s) { return Reply{Ok("at " + s.target)}; });
    WebFetch::Preconnect(server.Url("/"));
    ASSERT_TRUE(Eventually([&] { return server.connections() == 1; }));
    EXPECT_TRUE(server.seen().empty());
    WebFetch fetch(server.Url("/first"), Quick());
    fetch.Wait();
    ASSERT_EQ(fetch.result(), WebFetch::Result::Success) << fetch.error();
    EXPECT_EQ(fetch.text(), "at /first");
    // Nothing listening, or not a web address: nothing comes of it, and fetches go on.
    WebFetch::Preconnect("http://127.0.0.1:" + std::to_string(tallowen::test::FreeLoopbackPort()) + "/");
    WebFetch::Preconnect("file:///etc/hostname");
    WebFetch next(server.Url("/next"), Quick());
    next.Wait();
    EXPECT_EQ(next.text(), "at /next");
}

TEST(WebFetchWorkers, ASlowFetchDelaysNoOther) {
    std::atomic<bool> release{false};
    ScriptedServer slow([&](const Seen&) {
        for (auto until = Clock::now() + std::chrono::seconds(5); !release && Clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return Reply{Ok("slow")};
    });
    ScriptedServer quick([](const Seen&) { return Reply{Ok("quick")}; });
    WebFetch first(slow.Url("/"), Quick());
    EXPECT_TRUE(Eventually([&] { return slow.seen().size() == 1; }));
    WebFetch second(quick.Url("/"), Quick());
    second.Wait();
    EXPECT_EQ(second.text(), "quick");
    EXPECT_FALSE(first.isDone());
    release = true;
    first.Wait();
    EXPECT_EQ(first.text(), "slow") << first.error();
}

TEST(WebFetchWorkers, ADroppedFetchEndsItsTransferAndTheNextOneRuns) {
    ScriptedServer silent([](const Seen&) { return Reply{"", Reply::Silent}; });
    WebFetch::Options patient = Quick();
    patient.totalTimeoutMs = 60000;
    {
        WebFetch dropped(silent.Url("/"), patient);
        ASSERT_TRUE(Eventually([&] { return silent.seen().size() == 1; }));
    }
    // Long before the fetch's own deadline: the transfer ended because nobody wanted it any more.
    EXPECT_TRUE(Eventually([&] { return silent.closedByClient() == 1; }));
    ScriptedServer server([](const Seen&) { return Reply{Ok("next")}; });
    WebFetch next(server.Url("/"), Quick());
    next.Wait();
    EXPECT_EQ(next.text(), "next") << next.error();
}

// The services the game talks to stop with the game that runs them, and another game's take their
// place on the same port: a kept connection to the one that went must not be what the next fetch gets.
TEST(WebFetchWorkers, AServerThatWentIsToldAndItsSuccessorIsReachedAfresh) {
    uint16_t port;
    {
        ScriptedServer first([](const Seen&) { return Reply{Ok("first")}; });
        port = first.port();
        WebFetch fetch(first.Url("/"), Quick());
        fetch.Wait();
        ASSERT_EQ(fetch.text(), "first") << fetch.error();
    }
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    WebFetch gone(url, Quick());
    gone.Wait();
    EXPECT_EQ(gone.result(), WebFetch::Result::ConnectionError);
    EXPECT_NE(gone.error(), "");

    ScriptedServer second([](const Seen&) { return Reply{Ok("second")}; }, port);
    ASSERT_TRUE(second.listening());
    WebFetch back(url, Quick());
    back.Wait();
    EXPECT_EQ(back.text(), "second") << back.error();
}

TEST(WebFetchWorkers, OnlyAFewWaitForWorkAndIdleOnesEnd) {
    WebFetch::SetWorkerIdleTime(std::chrono::milliseconds(50));
    std::atomic<bool> release{false};
    ScriptedServer server([&](const Seen&) {
        for (auto until = Clock::now() + std::chrono::seconds(5); !release && Clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return Reply{Ok("done")};
    });
    std::vector<std::unique_ptr<WebFetch>> fetches;
    for (int i = 0; i < 8; ++i) fetches.push_back(std::make_unique<WebFetch>(server.Url("/"), Quick()));
    EXPECT_GE(WebFetch::workerCount(), 8u);  // every fetch has a worker of its own at once
    release = true;
    for (auto& f : fetches) {
        f->Wait();
        EXPECT_EQ(f->text(), "done") << f->error();
    }
    EXPECT_LE(WebFetch::workerCount(), 4u);
    EXPECT_TRUE(Eventually([] { return WebFetch::workerCount() == 0; }));
    WebFetch::SetWorkerIdleTime(std::chrono::seconds(30));
}

// The process may end while a worker is in the middle of a fetch and others wait for work.
TEST(WebFetchWorkersDeathTest, TheProcessEndsCleanlyWithWorkersBusyAndIdle) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static ScriptedServer silent([](const Seen&) { return Reply{"", Reply::Silent}; });
            static ScriptedServer server([](const Seen&) { return Reply{Ok("ok")}; });
            WebFetch done(server.Url("/"), Quick());
            done.Wait();
            static WebFetch running(silent.Url("/"), Quick());
            Eventually([] { return silent.seen().size() == 1; });
            std::exit(done.text() == "ok" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace engine
