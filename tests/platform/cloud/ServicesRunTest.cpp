// What a run allows: a hand-over of the services only when it took the shared loopback default from
// another process, never for services it was pointed at.
#include <gtest/gtest.h>

#include <ostream>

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

}  // namespace
}  // namespace platform::cloud::test
