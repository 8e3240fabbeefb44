// Objects, components and their lifecycle: the order the game's scripts rely on, templates waking
// with their builder's settings, deferred destruction and Ref, and the lookups by name and path.
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Prefab.h"
#include "engine/Transform.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "tests/engine/Journal.h"

using namespace engine;
using enginetest::Journal;
using enginetest::Probe;

namespace {

using Events = std::vector<std::string>;

// Objects outlive a test body until the engine resets, so the journal they write to must too.
class Journaled : public ::testing::Test {
protected:
    void TearDown() override { Engine::Reset(); }
    Journal j;
};
class Lifecycle : public Journaled {};
class Instantiate : public Journaled {};
class Destroy : public Journaled {};

TEST_F(Lifecycle, FullOrderFromCreationToDestruction) {
    HeadlessRunner run;
    GameObject* go = GameObject::Create("Thing");
    go->AddComponent<Probe>(&j, "");
    EXPECT_EQ(j, (Events{"Awake", "OnEnable"}));  // an active object wakes at once
    run.Frames(2);
    go->SetActive(false);
    Object::Destroy(go);
    EXPECT_EQ(j.back(), "OnDisable");
    run.Frame();
    EXPECT_EQ(j, (Events{"Awake", "OnEnable", "Start", "Update", "LateUpdate", "Update", "LateUpdate",
                         "OnDisable", "OnDestroy"}));
}

TEST_F(Lifecycle, DestroyingAnActiveObjectDisablesThenDestroysAtEndOfFrame) {
    HeadlessRunner run;
    GameObject* go = GameObject::Create("Thing");
    go->AddComponent<Probe>(&j, "");
    run.Frame();
    j.clear();
    Object::Destroy(go);
    EXPECT_TRUE(j.empty());  // nothing happens before the end of the frame
    run.Frame();             // still updated in the frame it dies in
    EXPECT_EQ(j, (Events{"Update", "LateUpdate", "OnDisable", "OnDestroy"}));
}

TEST_F(Lifecycle, DisabledComponentAwakesButWaitsForEnableBeforeStart) {
    HeadlessRunner run;
    Prefab tpl("T", [&](Transform* parent) {
        GameObject* go = GameObject::Create("T", parent);
        go->AddComponent<Probe>(&j, "")->SetEnabled(false);
        return go;
    });
    GameObject* go = engine::Instantiate(tpl);
    run.Frame();
    EXPECT_EQ(j, (Events{"Awake"}));
    go->GetComponent<Probe>()->SetEnabled(true);
    run.Frame();
    EXPECT_EQ(j, (Events{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));
    go->GetComponent<Probe>()->SetEnabled(false);
    go->GetComponent<Probe>()->SetEnabled(true);
    run.Frame();  // Start runs once only
    EXPECT_EQ(j, (Events{"Awake", "OnEnable", "Start", "Update", "LateUpdate", "OnDisable", "OnEnable",
                         "Update", "LateUpdate"}));
}

TEST_F(Lifecycle, ChildrenWakeParentFirstAndComponentsInOrder) {
    Prefab tpl("Tree", [&](Transform* parent) {
        GameObject* root = GameObject::Create("Root", parent);
        root->AddComponent<Probe>(&j, "root1");
        GameObject* child = GameObject::Create("Child", root->transform());
        child->AddComponent<Probe>(&j, "child");
        root->AddComponent<Probe>(&j, "root2");
        return root;
    });
    engine::Instantiate(tpl);
    EXPECT_EQ(j, (Events{"root1.Awake", "root1.OnEnable", "root2.Awake", "root2.OnEnable", "child.Awake",
                         "child.OnEnable"}));
}

TEST_F(Instantiate, ActiveCopyWakesInsideInstantiateWithBuilderSettings) {
    Prefab tpl("Popup", [&](Transform* parent) {
        GameObject* go = GameObject::Create("Popup", parent);
        auto* p = go->AddComponent<Probe>(&j, "");
        p->setting = 42;  // set after AddComponent, as scene wiring is
        return go;
    });
    GameObject* copy = engine::Instantiate(tpl);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(j, (Events{"Awake", "OnEnable"}));
    EXPECT_EQ(copy->GetComponent<Probe>()->settingSeenInAwake, 42);

    GameObject* second = engine::Instantiate(tpl);  // a fresh copy each time
    EXPECT_NE(second, copy);
    EXPECT_EQ(j.size(), 4u);
}

TEST_F(Instantiate, InactiveCopyWakesWhenActivated) {
    HeadlessRunner run;
    Prefab tpl("Hidden", [&](Transform* parent) {
        GameObject* go = GameObject::Create("Hidden", parent);
        go->AddComponent<Probe>(&j, "")->setting = 7;
        go->SetActive(false);
        return go;
    });
    GameObject* copy = engine::Instantiate(tpl);
    run.Frame();
    EXPECT_TRUE(j.empty());
    copy->SetActive(true);
    EXPECT_EQ(j, (Events{"Awake", "OnEnable"}));
    EXPECT_EQ(copy->GetComponent<Probe>()->settingSeenInAwake, 7);
    run.Frame();
    EXPECT_EQ(j, (Events{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));
}

TEST_F(Instantiate, UnderAnInactiveParentWakesWhenTheParentIs) {
    GameObject* holder = GameObject::Create("Holder");
    holder->SetActive(false);
    Prefab tpl("Item", [&](Transform* parent) {
        GameObject* go = GameObject::Create("Item", parent);
        go->AddComponent<Probe>(&j, "");
        return go;
    });
    GameObject* copy = engine::Instantiate(tpl, holder->transform());
    EXPECT_EQ(copy->parent(), holder);
    EXPECT_TRUE(j.empty());
    holder->SetActive(true);
    EXPECT_EQ(j, (Events{"Awake", "OnEnable"}));
}

TEST_F(Instantiate, EmptyTemplateGivesNullAndAnError) {
    LogCapture log;
    EXPECT_EQ(engine::Instantiate(Prefab{}), nullptr);
    EXPECT_TRUE(log.Has("Instantiate: the template is empty"));
}

TEST_F(Destroy, RefStaysValidDuringTheFrameAndReadsNoneAfter) {
    HeadlessRunner run;
    GameObject* go = GameObject::Create("Doomed");
    GameObject* child = GameObject::Create("Child", go->transform());
    Ref<GameObject> ref(go);
    Ref<GameObject> childRef(child);
    Ref<Probe> comp(child->AddComponent<Probe>(&j, ""));
    Object::Destroy(go);
    Object::Destroy(go);  // twice is harmless
    EXPECT_TRUE(ref);
    EXPECT_TRUE(ref->destroyPending());
    EXPECT_EQ(ref->name(), "Doomed");
    run.Frame();
    EXPECT_TRUE(ref == nullptr);
    EXPECT_TRUE(childRef == nullptr);
    EXPECT_TRUE(comp == nullptr);
    EXPECT_FALSE(static_cast<bool>(comp));
    EXPECT_EQ(std::count(j.begin(), j.end(), "OnDestroy"), 1);
}

TEST_F(Destroy, ComponentAloneLeavesItsObject) {
    HeadlessRunner run;
    GameObject* go = GameObject::Create("Keeper");
    Ref<Probe> p(go->AddComponent<Probe>(&j, ""));
    Object::Destroy(p.get());
    EXPECT_NE(go->GetComponent<Probe>(), nullptr);
    run.Frame();
    EXPECT_TRUE(p == nullptr);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(go->name(), "Keeper");
}

TEST_F(Destroy, WithADelayWaitsThatMuchGameTime) {
    HeadlessRunner run(0.1);
    Ref<GameObject> go(GameObject::Create("Later"));
    Object::Destroy(go.get(), 0.5f);
    run.Frames(4);
    EXPECT_TRUE(go);
    run.Frames(2);
    EXPECT_TRUE(go == nullptr);
}

TEST_F(Destroy, TransformIsRefused) {
    HeadlessRunner run;
    GameObject* go = GameObject::Create("Solid");
    LogCapture log;
    Object::Destroy(go->transform());
    run.Frame();
    EXPECT_EQ(go->transform()->gameObject(), go);
    EXPECT_TRUE(log.Contains("Destroying a transform is not allowed"));
}

// Cleans up after itself while being torn down: the engine must not touch what it already freed.
class TidyOnDestroy : public Component {
public:
    GameObject* child = nullptr;
    Component* sibling = nullptr;
    void OnDisable() override { Object::Destroy(sibling); }
    void OnDestroy() override { Object::Destroy(child); }
};

TEST_F(Destroy, CallbacksDestroyingPartsOfTheDyingTreeAreSafe) {
    HeadlessRunner run;
    GameObject* root = GameObject::Create("Root");
    auto* tidy = root->AddComponent<TidyOnDestroy>();
    tidy->child = GameObject::Create("Child", root->transform());
    tidy->child->AddComponent<Probe>(&j, "child");
    tidy->sibling = root->AddComponent<Probe>(&j, "sibling");
    Ref<GameObject> ref(root);
    Object::Destroy(root);
    run.Frame();
    EXPECT_TRUE(ref == nullptr);
    EXPECT_EQ(std::count(j.begin(), j.end(), "child.OnDestroy"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "sibling.OnDestroy"), 1);
    run.Frame();
}

// Turns its own object off in Update: later components of the frame must not be updated.
class SwitchOff : public Component {
public:
    GameObject* target = nullptr;
    void Update() override { target->SetActive(false); }
};

TEST_F(Lifecycle, ObjectDeactivatedDuringUpdateIsNotUpdatedFurther) {
    HeadlessRunner run;
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    b->AddComponent<Probe>(&j, "b");
    a->AddComponent<SwitchOff>()->target = b;
    run.Frame();
    EXPECT_EQ(std::count(j.begin(), j.end(), "b.Update"), 0);
    EXPECT_EQ(j.back(), "b.OnDisable");
}

// Only LateUpdate of its own: the frame loop learns that its Update is the empty one.
class LateOnly : public Component {
public:
    Journal* journal = nullptr;
    void LateUpdate() override { journal->push_back("late.LateUpdate"); }
};

TEST_F(Lifecycle, ComponentsWithoutPerFrameWorkLeaveTheOthersTheirCallsInOrder) {
    HeadlessRunner run;
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Component>();  // nothing of its own at all
    a->AddComponent<Probe>(&j, "a");
    GameObject* b = GameObject::Create("B");
    b->AddComponent<LateOnly>()->journal = &j;
    run.Frames(2);  // the empty calls are found out on the first frame
    j.clear();
    // Arrivals after that: a component on an old object, a new object, one switched off and on.
    a->AddComponent<Probe>(&j, "a2");
    GameObject::Create("C")->AddComponent<Probe>(&j, "c");
    b->SetActive(false);
    b->SetActive(true);
    j.clear();
    run.Frames(2);
    EXPECT_EQ(j, (Events{"a2.Start", "c.Start", "a.Update", "a2.Update", "c.Update", "a.LateUpdate",
                         "a2.LateUpdate", "late.LateUpdate", "c.LateUpdate", "a.Update", "a2.Update",
                         "c.Update", "a.LateUpdate", "a2.LateUpdate", "late.LateUpdate", "c.LateUpdate"}));
}

// No per-frame call of its own; notes the quit so a test can see who the full list reaches.
class QuitNoter : public Component {
public:
    Journal* journal = nullptr;
    void OnApplicationQuit() override { journal->push_back("quit"); }
};

TEST_F(Lifecycle, SwitchingAnObjectWithNothingPerFrameKeepsEveryListRight) {
    HeadlessRunner run;
    GameObject::Create("A")->AddComponent<Probe>(&j, "a");
    GameObject* splash = GameObject::Create("Splash");
    splash->AddComponent<QuitNoter>()->journal = &j;
    run.Frames(2);  // started, and its calls found to be the empty ones
    j.clear();
    // Shown and hidden between frames, as a splash is: the others keep their calls, in order.
    for (int i = 0; i < 3; ++i) {
        splash->SetActive(i % 2 == 1);
        run.Frame();
    }
    EXPECT_EQ(j,
              (Events{"a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}));
    // The full list follows it all the same: only an active one hears the quit.
    j.clear();
    Engine::NotifyQuit();
    EXPECT_EQ(j, Events{});
    splash->SetActive(true);
    Engine::NotifyQuit();
    EXPECT_EQ(j, Events{"quit"});
    // Something with calls of its own under it: switching it reaches the calls again.
    splash->AddComponent<Probe>(&j, "s");
    run.Frame();
    splash->SetActive(false);
    j.clear();
    run.Frame();
    EXPECT_EQ(j, (Events{"a.Update", "a.LateUpdate"}));
    splash->SetActive(true);
    j.clear();
    run.Frame();
    EXPECT_EQ(j, (Events{"a.Update", "s.Update", "a.LateUpdate", "s.LateUpdate"}));
}

class FindFixture : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = GameObject::Create("Canvas");
        game = GameObject::Create("Game", canvas->transform());
        divider = GameObject::Create("Divider", game->transform());
        players = GameObject::Create("Players", divider->transform());
        hidden = GameObject::Create("Hidden", canvas->transform());
        inner = GameObject::Create("Inner", hidden->transform());
        hidden->SetActive(false);
    }
    GameObject *canvas, *game, *divider, *players, *hidden, *inner;
};

TEST_F(FindFixture, TransformFindWalksPathsAndSeesInactiveObjects) {
    EXPECT_EQ(canvas->transform()->Find("Game/Divider/Players"), players->transform());
    EXPECT_EQ(canvas->transform()->Find("Game"), game->transform());
    EXPECT_EQ(canvas->transform()->Find("Hidden/Inner"), inner->transform());
    EXPECT_EQ(game->transform()->Find("Divider/Players"), players->transform());
    EXPECT_EQ(canvas->transform()->Find("Game/Players"), nullptr);  // not a direct child
    EXPECT_EQ(canvas->transform()->Find("Divider"), nullptr);
    EXPECT_EQ(canvas->transform()->Find("Game/Divider/Nope"), nullptr);
    EXPECT_EQ(players->path(), "Canvas/Game/Divider/Players");
}

TEST_F(FindFixture, GameObjectFindSeesActiveObjectsOnlyByNameOrRootPath) {
    EXPECT_EQ(GameObject::Find("Players"), players);
    EXPECT_EQ(GameObject::Find("Canvas/Game/Divider/Players"), players);
    EXPECT_EQ(GameObject::Find("/Canvas/Game"), game);
    EXPECT_EQ(GameObject::Find("Canvas"), canvas);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_EQ(GameObject::Find("Inner"), nullptr);
    EXPECT_EQ(GameObject::Find("Canvas/Hidden/Inner"), nullptr);
    EXPECT_EQ(GameObject::Find("Nobody"), nullptr);
    hidden->SetActive(true);
    EXPECT_EQ(GameObject::Find("Inner"), inner);
    EXPECT_EQ(GameObject::Find("Canvas/Hidden/Inner"), inner);
    game->SetActive(false);
    EXPECT_EQ(GameObject::Find("Players"), nullptr);
}

TEST_F(FindFixture, ActiveInHierarchyFollowsParents) {
    EXPECT_TRUE(inner->activeSelf());
    EXPECT_FALSE(inner->activeInHierarchy());
    canvas->SetActive(false);
    EXPECT_FALSE(players->activeInHierarchy());
    EXPECT_TRUE(players->activeSelf());
}

}  // namespace
