// The addressable asset system against a real services server on loopback: loads by identifier and by
// label, typed refusals, progress that moves off the main thread, and failures that end done.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/MainThreadQueue.h"
#include "platform/assets/Addressables.h"
#include "platform/cloud/CloudServices.h"
#include "server/ServerFixture.h"
#include "server/ThemeContent.h"

using namespace platform::assets;

namespace {

// Any data asset: the body's text kept as its name.
class Blob : public engine::Object {};

// Points the cloud services at the fixture's own server and registers a builder for two asset
// types. The builder stores the received JSON as the object's name, so a test can parse the name
// and look at the content without the real theme types.
class AddressablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.started()) << server.error();
        platform::cloud::CloudServices::SetAddress("http://127.0.0.1:" + std::to_string(server.port()));
        for (const char* type : {"ThemesObject", "ThemeVariantObject"})
            Addressables::RegisterType(type, [](const nlohmann::json& j) -> AssetPtr {
                // A body that is not a JSON object yields no asset.
                if (!j.is_object()) return nullptr;
                auto b = std::make_shared<Blob>();
                b->SetName(j.dump());
                return b;
            });
    }
    // Runs before the server member is destroyed, so the client side shuts down while its server
    // is still there.
    void TearDown() override { platform::cloud::CloudServices::Shutdown(); }

    // Runs the main-thread queue until the handle is done (bounded).
    static void Await(const HandlePtr& h) {
        // Gives up after five seconds on the steady clock, which changes to the system time do not
        // affect.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!h->IsDone() && std::chrono::steady_clock::now() < until) {
            engine::MainThreadQueue::RunPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(h->IsDone());
    }

    services::test::ServerFixture server;
};

TEST_F(AddressablesTest, LoadsTheCatalogueByIdentifierAndALabelsVariants) {
    AssetReference ref(services::kThemeCatalogueId);
    auto h = Addressables::LoadAssetAsync(ref);
    EXPECT_FALSE(h->IsDone());  // never answered on the caller's stack
    Await(h);
    ASSERT_TRUE(h->Succeeded()) << h->error();
    auto catalogue = nlohmann::json::parse(h->Result()->name());
    // The label comes from the served catalogue, so the test is not tied to the name of one theme.
    std::string label = catalogue["themes"][0]["name"];

    int perAsset = 0;
    // The callback counts into a local by reference, so the load has to be finished before this
    // test returns.
    auto v = Addressables::LoadAssetsAsync(label, "ThemeVariantObject", [&](AssetPtr) { ++perAsset; });
    Await(v);
    ASSERT_TRUE(v->Succeeded()) << v->error();
    EXPECT_GE(v->Results().size(), 3u);
    EXPECT_EQ(perAsset, static_cast<int>(v->Results().size()));
    EXPECT_EQ(v->GetDownloadStatus().percentComplete, 1.0f);
    EXPECT_GT(v->GetDownloadStatus().downloadedBytes, 0);
    // The order of the results matters as well: the variant with index 1 comes first.
    EXPECT_EQ(nlohmann::json::parse(v->Results()[0]->name())["variantIndex"], 1);
}

TEST_F(AddressablesTest, LoadsThatFindNothingEndDoneWithoutAResult) {
    struct Case {
        const char* what;
        HandlePtr handle;
    };
    // All four loads are started before the first is awaited, so each handle must keep its own
    // outcome. The last asks for a label together with a type that does not fit it.
    Case cases[] = {
        {"unknown id", Addressables::LoadAssetAsync(AssetReference("no-such-asset"))},
        {"empty id", Addressables::LoadAssetAsync(AssetReference())},
        {"unknown label", Addressables::LoadAssetsAsync("no_such_label", "", {})},
        {"wrong type", Addressables::LoadAssetsAsync("catalogue", "ThemeVariantObject", {})},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Await(c.handle);
        EXPECT_FALSE(c.handle->Succeeded());
        EXPECT_EQ(c.handle->Result(), nullptr);
        EXPECT_FALSE(c.handle->error().empty());
    }
}

TEST_F(AddressablesTest, WithoutAServerTheLoadFailsWithTheTransportsReason) {
    // Replaces the working address from SetUp with a port where no server is expected, so the
    // connection itself fails.
    platform::cloud::CloudServices::SetAddress("http://127.0.0.1:1");
    auto h = Addressables::LoadAssetAsync(AssetReference(services::kThemeCatalogueId));
    Await(h);
    EXPECT_FALSE(h->Succeeded());
    EXPECT_NE(h->error().find("content catalogue"), std::string::npos) << h->error();
}

TEST(AddressablesHandleTest, PercentCompleteFollowsTheBytes) {
    AsyncOperationHandle h;
    // With no total known the share is 0, not a division by zero. After that 25 of 100 gives 0.25,
    // and 300 of 100 would give 3 but is held at 1.
    EXPECT_EQ(h.GetDownloadStatus().percentComplete, 0);
    h.SetProgress(25, 100);
    EXPECT_EQ(h.GetDownloadStatus().percentComplete, 0.25f);
    h.SetProgress(300, 100);  // a server that sends more than it announced
    EXPECT_EQ(h.GetDownloadStatus().percentComplete, 1.0f);
    h.Fail("x");
    EXPECT_TRUE(h.IsDone());
    // Failing ends the handle but leaves the progress where it stood.
    EXPECT_EQ(h.GetDownloadStatus().percentComplete, 1.0f);
}

}  // namespace
