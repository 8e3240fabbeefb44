// The debug key: T starts one load of "theme1" per press and the loader's outcome reaches the log.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/MainThreadQueue.h"
#include "game/framework/AddressablesManager.h"
#include "game/services/Tests.h"

using namespace tallowen;
using engine::LogCapture;

namespace {

// Stands in for the asset provider, noting each label and type asked for and answering with a
// handle that fails later. The test connects it to the loader and the debug component, presses T
// once, steps frames, and checks that one request was made and that its progress and error reached
// the log.
class CountingProvider : public platform::assets::AssetProvider {
public:
    platform::assets::HandlePtr LoadAsset(const std::string&, const std::string&) override { return Fail(); }
    platform::assets::HandlePtr LoadAssets(const std::string& label, const std::string& type,
                                           std::function<void(platform::assets::AssetPtr)>) override {
        asked.push_back(label + ":" + type);
        return Fail();
    }
    platform::assets::HandlePtr Fail() {
        auto h = std::make_shared<platform::assets::AsyncOperationHandle>();
        h->SetProgress(1, 4);
        // Posting the failure lets the caller receive the handle and attach to it first; the
        // lambda's copy keeps the handle alive until then.
        engine::MainThreadQueue::Post([h] { h->Fail("none"); });
        return h;
    }
    std::vector<std::string> asked;
};

TEST(TestsTest, EachPressOfTLoadsTheLabelOnceAndLogsTheOutcome) {
    auto provider = std::make_shared<CountingProvider>();
    platform::assets::Addressables::SetProvider(provider);
    GameObject::Create("Loader")->AddComponent<AddressablesManager>();
    GameObject::Create("Tests")->AddComponent<Tests>();
    LogCapture log;
    engine::Input::KeyDown(engine::Key::T);
    engine::Engine::Step(0.016);
    for (int i = 0; i < 3; ++i) {  // the key stays held: no new press
        engine::Input::BeginFrame();
        engine::Engine::Step(0.016);
    }
    EXPECT_EQ(provider->asked, std::vector<std::string>{"theme1:"});
    // One of four steps done, as set on the handle: 1 / 4.
    EXPECT_TRUE(log.Has("0.25"));
    EXPECT_TRUE(log.Has("error"));
    // The provider is global, so it is removed for later tests.
    platform::assets::Addressables::SetProvider(nullptr);
}

}  // namespace
