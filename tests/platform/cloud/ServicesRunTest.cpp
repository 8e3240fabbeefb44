// What a run allows: a hand-over of the services only when it took the shared loopback default from
// another process, never for services it was pointed at.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <ostream>
#include <thread>

#include "engine/MainThreadQueue.h"
#include "platform/Firebase.h"
#include "platform/cloud/CloudServices.h"
#include "platform/cloud/EmbeddedServices.h"
#include "platform/cloud/ServicesHandover.h"
#include "platform/cloud/ServicesRun.h"
#include "server/ServerFixture.h"

namespace platform::cloud::test {
namespace {

struct RunCase {
    const char* name;
    std::string address;  // "shared": the shared loopback address, written out
    bool handover;
};
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class ServicesRunHandover : public ::testing::TestWithParam<RunCase> {};

TEST_P(ServicesRunHandover, OnlyTheSharedDefaultOfAnotherProcessMayBeHandedOver) {
    auto o = services::test::ServerFixture::TestOptions();
    o.port = EmbeddedServices::SharedPort();
    services::test::ServerFixture another(o);
    ASSERT_TRUE(another.started()) << another.error();
    std::string address =
        GetParam().address == "shared" ? EmbeddedServices::SharedAddress() : GetParam().address;
    {
        ServicesRun run(address);
        EXPECT_FALSE(EmbeddedServices::Running());
        EXPECT_EQ(ServicesHandover::Allowed(), GetParam().handover);
    }
    EXPECT_FALSE(ServicesHandover::Allowed()) << "the end of the run forbids it";
}

INSTANTIATE_TEST_SUITE_P(Addresses, ServicesRunHandover,
                         ::testing::Values(RunCase{"Default", "", true},
                                           RunCase{"TheSharedAddressGiven", "shared", false},
                                           RunCase{"RemoteHttps", "https://127.0.0.1:1", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A messaging token request that ends while the run is ending (its answer taken in the run's last
// turns of the main-thread queue, after it closed the messaging channel) leaves no channel behind:
// one would go on reconnecting, and logging, past the end of the run.
TEST(ServicesRunEnd, NoMessagingChannelOutlivesTheRun) {
    services::test::ServerFixture server;
    ASSERT_TRUE(server.started()) << server.error();
    Messaging::ResetForTests();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    Messaging::SetTokenSource([&server, released] {
        released.wait();
        return server.Client().Post("/messaging/v1/tokens", "{}").json().value("token", "");
    });
    std::optional<engine::Task<std::string>> request;
    {
        ServicesRun run("http://127.0.0.1:" + std::to_string(server.port()));
        request = Messaging::GetTokenAsync();
        engine::MainThreadQueue::Post([&] {
            release.set_value();
            for (int i = 0; i < 400 && !request->IsDone(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    }
    ASSERT_TRUE(request->IsDone());
    bool connected = false;
    for (int i = 0; i < 100 && !connected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        connected = Messaging::connected();
    }
    EXPECT_FALSE(connected);
    Messaging::ResetForTests();
    engine::MainThreadQueue::RunPending();
}

}  // namespace
}  // namespace platform::cloud::test
