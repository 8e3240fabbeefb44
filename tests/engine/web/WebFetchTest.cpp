// A fetch tells the frame loop when it is done: a loop waiting for answers from other threads wakes
// as soon as the result can be read, whatever the result, instead of sleeping out its turn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/MainThreadQueue.h"
#include "engine/web/WebFetch.h"
#include "support/FreePort.h"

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

}  // namespace
}  // namespace engine
