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
#include "support/FreePort.h"

namespace {
bool VerboseLog() {
    const char* verbose = std::getenv("TALLOWEN_TEST_LOG");
    return verbose && *verbose;
}

// Every case starts from a fresh engine with the suite's own settings.
void FreshEngine() {
    engine::Engine::Reset();
    engine::Debug::SetConsoleEnabled(VerboseLog());
    engine::Screen::SetSize(540, 960);
}

// Games started without a services address share the server on one well-known port. Each test
// program run gets a port of its own for that, so the games of one test find each other and never
// a server of another test running beside it, which may stop at any moment.
void OwnSharedServicesPort() {
    if (uint16_t port = tallowen::test::FreeLoopbackPort())
        ::setenv("TALLOWEN_SERVICES_PORT", std::to_string(port).c_str(), 0);
}

class EngineReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { FreshEngine(); }
    void OnTestEnd(const ::testing::TestInfo&) override { FreshEngine(); }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::Debug::SetConsoleEnabled(VerboseLog());
    auto dir = std::filesystem::temp_directory_path() / ("tallowen-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    engine::Application::SetDataFolder(dir.string());
    engine::MainThreadQueue::MarkMainThread();
    OwnSharedServicesPort();
    ::testing::UnitTest::GetInstance()->listeners().Append(new EngineReset);
    int rc = RUN_ALL_TESTS();
    std::filesystem::remove_all(dir);
    return rc;
}
