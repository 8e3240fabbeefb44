// Log lines and the text conventions the game's exact log lines depend on.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Text.h"

using namespace engine;

namespace {

// Each value is tried as float and as double and must give the same text. Whole numbers carry no
// decimal point, so 1 prints as "1".
TEST(Text, BooleansAndShortestFloats) {
    EXPECT_EQ(TextOf(true), "True");
    EXPECT_EQ(TextOf(false), "False");
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0.1, "0.1"}, {0.25, "0.25"}, {1, "1"}, {-2.5, "-2.5"}, {0, "0"}, {1170, "1170"}};
    for (const Case& c : cases) {
        // The float needs its own conversion: 0.1f widened to double would print as
        // 0.10000000149011612.
        EXPECT_EQ(TextOf(static_cast<float>(c.value)), c.text);
        EXPECT_EQ(TextOf(c.value), c.text);
    }
    EXPECT_EQ(TextOf(1.0f / 3.0f), "0.33333334");  // a float's own shortest form, not a double's
}

TEST(Text, FormatMapsPositionalPlaceholders) {
    EXPECT_EQ(Format("EventsManager: TriggerEvent type {0} Subscribers count {1}", "Tap", 3),
              "EventsManager: TriggerEvent type Tap Subscribers count 3");
    // The index picks the argument, not the position in the text, so {1} takes true although it
    // comes first. Arguments use the same text rules as TextOf.
    EXPECT_EQ(Format("{1} then {0}", 0.1f, true), "True then 0.1");
    EXPECT_EQ(Format("music {0}, volume {1}, speed {2}", false, 0.25, 1.0f),
              "music False, volume 0.25, speed 1");
}

TEST(Debug, CaptureSeesExactLinesWithTheirLevels) {
    LogCapture log;
    Debug::Log("plain");
    Debug::LogWarning("careful");
    Debug::LogError("broken");
    Debug::LogException(std::runtime_error("thrown"), "Boot: ");
    // Covers the overload that takes an exception_ptr, here without a prefix: the line is just
    // what() of the stored exception.
    Debug::LogException(std::make_exception_ptr(std::logic_error("bare")));
    auto e = log.Entries();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].level, LogLevel::Info);
    EXPECT_EQ(e[1].level, LogLevel::Warning);
    EXPECT_EQ(e[2].level, LogLevel::Error);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"plain", "careful", "broken", "Boot: thrown", "bare"}));
    EXPECT_TRUE(log.Has("plain"));
    // Has compares whole lines while Contains accepts a part, which is why "plai" fails one and
    // passes the other.
    EXPECT_FALSE(log.Has("plai"));
    EXPECT_TRUE(log.Contains("plai"));
    log.Reset();
    EXPECT_TRUE(log.Entries().empty());
}

TEST(Debug, LinesFromManyThreadsAreAllKept) {
    LogCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            // Four threads with 500 lines each give the 2000 expected below. A lost or torn line
            // would lower the count, since the workers use no lock of their own.
            for (int i = 0; i < 500; ++i) Debug::Log("from a worker");
        });
    // Joining first makes sure each worker has finished logging before the lines are counted.
    for (auto& th : threads) th.join();
    EXPECT_EQ(log.Count("from a worker"), 2000);
}

TEST(Debug, FileSinkWritesTaggedLines) {
    std::string path = Application::dataFolder() + "/debug-test.log";
    // A file left by an earlier run could put old lines ahead of the two that are read back.
    std::filesystem::remove(path);
    ASSERT_TRUE(Debug::SetLogFile(path));
    Debug::Log("into the file");
    Debug::LogError("also this");
    Debug::SetLogFile("");
    std::ifstream in(path);
    std::string a, b;
    std::getline(in, a);
    std::getline(in, b);
    // Ordinary lines are written bare, and errors get a tag in front.
    EXPECT_EQ(a, "into the file");
    EXPECT_EQ(b, "[error] also this");
    // Missing folders are not created on the way, so the call reports failure.
    EXPECT_FALSE(Debug::SetLogFile(Application::dataFolder() + "/no/such/dir/x.log"));
}

TEST(Debug, ALogFileThatCannotBeOpenedIsSaidOnce) {
    const std::string path = Application::dataFolder() + "/no/such/dir/said-once.log";
    LogCapture log;
    EXPECT_FALSE(Debug::SetLogFile(path));
    EXPECT_FALSE(Debug::SetLogFile(path));  // the game tries again: nothing more is said
    // A failed log file must not silence logging: the line still reaches the capture.
    Debug::Log("still logged");
    EXPECT_EQ(log.CountContaining("Debug: cannot open the log file " + path), 1);
    EXPECT_TRUE(log.Has("still logged"));
    Debug::SetLogFile("");
}

TEST(Debug, TheLogFileIsRotatedBySizeKeepingAFewOldFiles) {
    namespace fs = std::filesystem;
    const std::string path = Application::dataFolder() + "/rotated.log";
    // Leftovers must go first; an old ".3" would break the check that no third old file is kept.
    for (const char* side : {"", ".1", ".2", ".3"}) fs::remove(path + side);
    Debug::SetLogRotation(1000, 2);
    ASSERT_TRUE(Debug::SetLogFile(path));
    // Each line is 9 characters, 40 of padding and a line end, so 50 bytes. A file of 1000 bytes
    // holds at most 20 of them, and 100 lines force several rotations.
    for (int i = 0; i < 100; ++i) Debug::Log(fmt::format("line {:03} {}", i, std::string(40, 'x')));  // ~5 KB
    Debug::SetLogFile("");
    // Rotation settings are shared by the whole process, so the defaults return before an ASSERT
    // can leave the test early.
    Debug::SetLogRotation(Debug::kDefaultLogBytes, Debug::kDefaultKeptLogs);

    EXPECT_FALSE(fs::exists(path + ".3"));
    std::vector<std::string> all;  // oldest kept file first
    for (const char* side : {".2", ".1", ""}) {
        ASSERT_TRUE(fs::exists(path + side)) << side;
        EXPECT_LE(fs::file_size(path + side), 1000u) << side;
        std::ifstream in(path + side);
        for (std::string line; std::getline(in, line);) all.push_back(line);
    }
    // Whole lines, in order, ending with the newest; only the oldest are gone.
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().substr(0, 8), "line 099");
    // The number is padded to three digits, so comparing text matches comparing numbers: "009" <
    // "010". Strictly rising values also rule out a line that appears twice.
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].substr(5, 3), all[i].substr(5, 3));
    // Three files hold at most 60 lines. Asking for more than 30 shows that the old files were
    // kept reasonably full without fixing the exact point of rotation.
    EXPECT_GT(all.size(), 30u);
}

TEST(Debug, ShortenCutsLongValuesBetweenCharactersAndShowsTheLength) {
    EXPECT_EQ(Debug::Shorten("short"), "short");
    // The default limit of 512 is inclusive: that length stays whole and one byte more is cut. The
    // length shown is that of the uncut text.
    EXPECT_EQ(Debug::Shorten(std::string(512, 'a')), std::string(512, 'a'));
    EXPECT_EQ(Debug::Shorten(std::string(513, 'a')), std::string(512, 'a') + "... (513 bytes)");
    // "é" is two bytes; a cut through it backs up to the character before.
    EXPECT_EQ(Debug::Shorten("abcé", 4), "abc... (5 bytes)");
}

}  // namespace
