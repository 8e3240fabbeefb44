// Which services a game with no address ends up with, by what holds the shared port when it starts:
// nothing (it starts its own there), another game's server (it shares that one and touches no store
// of its own), something that is not a tallowen-services (its own on a free port, and says where),
// or a store it cannot open (no services at all, and the port is free again for another game).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "engine/Debug.h"
#include "platform/cloud/EmbeddedServices.h"
#include "server/ServerFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestFolder.h"

namespace platform::cloud::test {
namespace {

namespace fs = std::filesystem;

// Runs one test body against four states of the shared port. The body switches on the state twice:
// first to arrange what holds the port or to damage the store, then, after a single call to
// Ensure, to check the returned address, whether this process runs services, and what was logged.
// The fixture gives each case a fresh data folder, and afterwards stops the services and puts the
// port variable back, since both belong to the process and would reach the next case.
enum class OnThePort { Nothing, AnotherServer, SomethingElse, NothingButTheStoreIsDamaged };

struct EnsureCase {
    const char* name;
    OnThePort port;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the struct's raw bytes.
void PrintTo(const EnsureCase& c, std::ostream* os) {
    *os << c.name;
}

class EmbeddedServicesEnsure : public ::testing::TestWithParam<EnsureCase> {
protected:
    void SetUp() override {
        const char* port = std::getenv("TALLOWEN_SERVICES_PORT");
        // Copied into a string at once, because the pointer from getenv may not survive the setenv
        // calls made later.
        savedPort = port ? port : "";
        data = tallowen::test::FreshTestFolder("tallowen-ensure-");
    }
    void TearDown() override {
        // Stopped before the folder is deleted, since services started by Ensure keep their store
        // under it.
        EmbeddedServices::Stop();
        ::setenv("TALLOWEN_SERVICES_PORT", savedPort.c_str(), 1);
        fs::remove_all(data);
    }
    static std::string Config() { return std::string(TALLOWEN_SOURCE_DIR) + "/assets/services/config.json"; }

    std::string savedPort;
    fs::path data;
};

TEST_P(EmbeddedServicesEnsure, SharesStartsOrFallsBackByWhatHoldsTheSharedPort) {
    // Both are declared outside the switch so that they hold their port until the test ends.
    // Declared inside a case they would be gone before Ensure runs.
    std::unique_ptr<services::test::ServerFixture> another;
    std::unique_ptr<testsupport::LoopbackHttpServer> somethingElse;
    switch (GetParam().port) {
        case OnThePort::AnotherServer: {
            auto o = services::test::ServerFixture::TestOptions();
            o.port = EmbeddedServices::SharedPort();
            another = std::make_unique<services::test::ServerFixture>(o);
            ASSERT_TRUE(another->started()) << another->error();
            break;
        }
        case OnThePort::SomethingElse: {
            somethingElse = std::make_unique<testsupport::LoopbackHttpServer>();
            // This server's port is known only once it exists, so the variable is moved to the
            // server and not the reverse: a URL ending in ":40123" gives "40123".
            std::string url = somethingElse->Url("");
            ::setenv("TALLOWEN_SERVICES_PORT", url.substr(url.rfind(':') + 1).c_str(), 1);
            break;
        }
        case OnThePort::NothingButTheStoreIsDamaged:
            fs::create_directories(data / "services");
            // The temporary stream closes at the end of this statement, so all 4096 bytes are on
            // disk before Ensure tries to open them as a store.
            std::ofstream(data / "services" / "services.db") << std::string(4096, 'x');
            break;
        case OnThePort::Nothing:
            break;
    }
    // Read after the switch, because the SomethingElse case has just changed the port variable.
    const std::string shared = EmbeddedServices::SharedAddress();
    // Opened after the arrangement, so that lines logged while another server starts don't count.
    engine::LogCapture log;
    std::string url = EmbeddedServices::Ensure(data.string(), Config());

    switch (GetParam().port) {
        case OnThePort::Nothing:
            EXPECT_EQ(url, shared);
            EXPECT_TRUE(EmbeddedServices::Running());
            EXPECT_TRUE(EmbeddedServices::Answers(url));
            EXPECT_EQ(log.CountContaining("CloudServices:"), 0) << "the usual start says nothing";
            break;
        case OnThePort::AnotherServer:
            EXPECT_EQ(url, shared);
            EXPECT_FALSE(EmbeddedServices::Running());
            EXPECT_FALSE(fs::exists(data / "services")) << "no store of its own";
            break;
        case OnThePort::SomethingElse:
            ASSERT_NE(url, shared);
            EXPECT_TRUE(EmbeddedServices::Running());
            EXPECT_TRUE(EmbeddedServices::Answers(url));
            EXPECT_TRUE(log.Has("CloudServices: started the embedded services at " + url));
            break;
        case OnThePort::NothingButTheStoreIsDamaged: {
            EXPECT_EQ(url, "");
            EXPECT_FALSE(EmbeddedServices::Running());
            EXPECT_TRUE(log.Contains("CloudServices: the embedded services could not start: store: "));
            // Its listener went with the failed start: another game may take the port.
            auto o = services::test::ServerFixture::TestOptions();
            o.port = EmbeddedServices::SharedPort();
            services::test::ServerFixture next(o);
            EXPECT_TRUE(next.started()) << next.error();
            break;
        }
    }
}

// The last argument turns each case's name into part of the test's name, which GoogleTest limits
// to letters, digits and underscores; a new case needs a unique name without spaces.
INSTANTIATE_TEST_SUITE_P(SharedPort, EmbeddedServicesEnsure,
                         ::testing::Values(EnsureCase{"Free", OnThePort::Nothing},
                                           EnsureCase{"AnotherServer", OnThePort::AnotherServer},
                                           EnsureCase{"SomethingElse", OnThePort::SomethingElse},
                                           EnsureCase{"FreeButTheStoreIsDamaged",
                                                      OnThePort::NothingButTheStoreIsDamaged}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::cloud::test
