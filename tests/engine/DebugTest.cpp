// Log lines and the text conventions the game's exact log lines depend on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Text.h"

using namespace engine;

namespace {

TEST(Text, BooleansAndShortestFloats) {
    EXPECT_EQ(TextOf(true), "True");
    EXPECT_EQ(TextOf(false), "False");
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0.1, "0.1"}, {0.25, "0.25"}, {1, "1"}, {-2.5, "-2.5"}, {0, "0"}, {1170, "1170"}};
    for (const Case& c : cases) {
        EXPECT_EQ(TextOf(static_cast<float>(c.value)), c.text);
        EXPECT_EQ(TextOf(c.value), c.text);
    }
    EXPECT_EQ(TextOf(1.0f / 3.0f), "0.33333334");  // a float's own shortest form, not a double's
}

TEST(Text, FormatMapsPositionalPlaceholders) {
    EXPECT_EQ(Format("EventsManager: TriggerEvent type {0} Subscribers count {1}", "Tap", 3),
              "EventsManager: TriggerEvent type Tap Subscribers count 3");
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
    Debug::LogException(std::make_exception_ptr(std::logic_error("bare")));
    auto e = log.Entries();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].level, LogLevel::Info);
    EXPECT_EQ(e[1].level, LogLevel::Warning);
    EXPECT_EQ(e[2].level, LogLevel::Error);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"plain", "careful", "broken", "Boot: thrown", "bare"}));
    EXPECT_TRUE(log.Has("plain"));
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
            for (int i = 0; i < 500; ++i) Debug::Log("from a worker");
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(log.Count("from a worker"), 2000);
}

TEST(Debug, FileSinkWritesTaggedLines) {
    std::string path = Application::dataFolder() + "/debug-test.log";
    std::filesystem::remove(path);
    ASSERT_TRUE(Debug::SetLogFile(path));
    Debug::Log("into the file");
    Debug::LogError("also this");
    Debug::SetLogFile("");
    std::ifstream in(path);
    std::string a, b;
    std::getline(in, a);
    std::getline(in, b);
    EXPECT_EQ(a, "into the file");
    EXPECT_EQ(b, "[error] also this");
    EXPECT_FALSE(Debug::SetLogFile(Application::dataFolder() + "/no/such/dir/x.log"));
}

}  // namespace
