// The log collector: its colour per level and the records it keeps.
#include <gtest/gtest.h>

#include "game/framework/LogManager.h"

namespace tallowen {
namespace {

TEST(LogManager, ColoursPerLevelAndCollectedRecords) {
    EXPECT_EQ(LogManager::logTypeColors.at(LogType::Log), "#323232ff");
    EXPECT_EQ(LogManager::logTypeColors.at(LogType::Exception), "red");
    // One colour for each of five levels; a level added to the map has to be counted here.
    EXPECT_EQ(LogManager::logTypeColors.size(), 5u);

    auto* m = GameObject::Create("Logs")->AddComponent<LogManager>();
    EXPECT_EQ(LogManager::Instance(), m);
    Debug::Log("not collected: the collector is not attached to the log");
    EXPECT_TRUE(m->logs.empty());
    // The handler is called directly because nothing forwards log lines to it here. It stores the
    // stack trace and level as given, one record per call.
    m->HandleLog("boom", "at Foo()", LogType::Error);
    ASSERT_EQ(m->logs.size(), 1u);
    EXPECT_EQ(m->logs[0].stackTrace, "at Foo()");
    EXPECT_EQ(m->logs[0].type, LogType::Error);
}

}  // namespace
}  // namespace tallowen
