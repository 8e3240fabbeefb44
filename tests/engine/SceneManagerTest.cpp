// Scene loading: replaced at the next frame, objects kept across loads, listeners, unknown names.
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "tests/engine/Journal.h"

using namespace engine;
using enginetest::Journal;
using enginetest::Probe;

namespace {

// Each test starts with the scenes First and Second registered but not loaded. Their builders
// capture this fixture and write to its journal, and gtest makes a new fixture for each test, so
// SetUp registers them again with a pointer to the live one.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::RegisterScene("First", [this] {
            // The setting is assigned after AddComponent returns, yet the tests expect Awake to
            // see it, so Awake has to wait until this statement is over.
            GameObject::Create("FirstRoot")->AddComponent<Probe>(&j, "first")->setting = 1;
        });
        SceneManager::RegisterScene("Second", [this] {
            auto* p = GameObject::Create("SecondRoot")->AddComponent<Probe>(&j, "second");
            p->setting = 2;
        });
    }
    // gtest calls this before it destroys the fixture's members, so the journal still exists while
    // the engine is reset.
    void TearDown() override { Engine::Reset(); }
    Journal j;
    HeadlessRunner run;
};

TEST_F(SceneTest, LoadSceneAsyncReplacesTheSceneAtTheNextFrame) {
    ASSERT_TRUE(SceneManager::LoadScene("First"));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
    // No frame has run yet: the synchronous load has built the scene and called Awake before
    // returning.
    EXPECT_EQ(GameObject::Find("FirstRoot")->GetComponent<Probe>()->settingSeenInAwake, 1);
    run.Frame();
    std::vector<std::string> loaded;
    // Added only after First has loaded, so the list below holds Second alone.
    SceneManager::AddSceneLoaded([&](const Scene& s) { loaded.push_back(s.name); });

    auto op = SceneManager::LoadSceneAsync("Second");
    ASSERT_NE(op, nullptr);
    bool completed = false;
    op->OnCompleted([&] { completed = true; });
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(GameObject::Find("FirstRoot"), nullptr);  // nothing changes within this frame
    EXPECT_EQ(GameObject::Find("SecondRoot"), nullptr);

    // Drops what First wrote so far, so the journal compared below begins with its teardown.
    j.clear();
    run.Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(completed);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Second"}));
    EXPECT_EQ(GameObject::Find("FirstRoot"), nullptr);
    ASSERT_NE(GameObject::Find("SecondRoot"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Second");
    // The old scene is torn down before the new one wakes, and the new one gets its Start and a
    // full update in that same frame. No first.Update appears, so the swap comes before the update
    // pass.
    EXPECT_EQ(
        j, (std::vector<std::string>{"first.OnDisable", "first.OnDestroy", "second.Awake", "second.OnEnable",
                                     "second.Start", "second.Update", "second.LateUpdate"}));
}

TEST_F(SceneTest, DontDestroyOnLoadObjectsSurviveWithTheirChildren) {
    SceneManager::LoadScene("First");
    GameObject* keeper = GameObject::Create("Keeper");
    GameObject* child = GameObject::Create("KeeperChild", keeper->transform());
    DontDestroyOnLoad(keeper);
    LogCapture log;
    DontDestroyOnLoad(child);  // only roots can be kept
    EXPECT_TRUE(log.Contains("DontDestroyOnLoad only works for root GameObjects"));
    // A Ref compares equal to nullptr once its object is destroyed, which a raw pointer such as
    // keeper could not show.
    Ref<GameObject> plain(GameObject::Create("Plain"));

    SceneManager::LoadSceneAsync("Second");
    run.Frames(2);
    EXPECT_EQ(GameObject::Find("Keeper"), keeper);
    EXPECT_EQ(GameObject::Find("Keeper/KeeperChild"), child);
    EXPECT_TRUE(plain == nullptr);
    // A second load checks that being kept is lasting and not used up by the first one.
    SceneManager::LoadSceneAsync("First");
    run.Frame();
    EXPECT_EQ(GameObject::Find("Keeper"), keeper);
}

TEST_F(SceneTest, UnknownSceneIsAnErrorAndChangesNothing) {
    SceneManager::LoadScene("First");
    LogCapture log;
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    // One message comes from the asynchronous call and one from the synchronous call.
    EXPECT_EQ(log.Count("SceneManager: no scene named 'Nowhere' is registered"), 2);
    run.Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
    EXPECT_NE(GameObject::Find("FirstRoot"), nullptr);
}

TEST_F(SceneTest, NewerAsyncRequestWinsAndBothComplete) {
    auto a = SceneManager::LoadSceneAsync("First");
    auto b = SceneManager::LoadSceneAsync("Second");
    run.Frame();
    // The overtaken request must complete too, or code waiting on it would hang.
    EXPECT_TRUE(a->isDone());
    EXPECT_TRUE(b->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Second");
    EXPECT_EQ(GameObject::Find("FirstRoot"), nullptr);
}

// Loads a scene synchronously from Update, the way a menu button might.
class Loader : public Component {
public:
    void Update() override {
        if (!done) SceneManager::LoadScene("Second");
        // This write follows a load that replaces the scene, so the component has to outlive it;
        // the test keeps its object with DontDestroyOnLoad. The flag stops the second frame from
        // loading again.
        done = true;
    }
    bool done = false;
};

TEST_F(SceneTest, SynchronousLoadFromUpdateLeavesTheFrameSound) {
    SceneManager::RegisterScene("WithLoader", [this] {
        GameObject::Create("Before")->AddComponent<Probe>(&j, "before");
        GameObject* loader = GameObject::Create("Loader");
        loader->AddComponent<Loader>();
        DontDestroyOnLoad(loader);
        GameObject::Create("After")->AddComponent<Probe>(&j, "after");
    });
    SceneManager::LoadScene("WithLoader");
    run.Frames(2);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Second");
    EXPECT_NE(GameObject::Find("SecondRoot"), nullptr);
    // After is created behind the loader and is destroyed by the load before its own turn in that
    // frame's update pass.
    EXPECT_EQ(std::count(j.begin(), j.end(), "after.Update"), 0);
    EXPECT_EQ(std::count(j.begin(), j.end(), "after.OnDestroy"), 1);
}

}  // namespace
