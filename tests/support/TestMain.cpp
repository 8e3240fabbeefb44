// Test programs share this main: quiet console, a private data folder, the engine reset per test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/MainThreadQueue.h"
#include "engine/Screen.h"

namespace {
class EngineReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        engine::Engine::Reset();
        engine::Screen::SetSize(540, 960);
    }
    void OnTestEnd(const ::testing::TestInfo&) override { engine::Engine::Reset(); }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* verbose = std::getenv("TALLOWEN_TEST_LOG");
    engine::Debug::SetConsoleEnabled(verbose && *verbose);
    auto dir = std::filesystem::temp_directory_path() / ("tallowen-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    engine::Application::SetDataFolder(dir.string());
    engine::MainThreadQueue::MarkMainThread();
    ::testing::UnitTest::GetInstance()->listeners().Append(new EngineReset);
    int rc = RUN_ALL_TESTS();
    std::filesystem::remove_all(dir);
    return rc;
}
