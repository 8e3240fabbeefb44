#include "engine/World.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/EngineContext.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {

struct RoutineHandle::State {
    Routine routine;
    Component* owner = nullptr;
    std::weak_ptr<const int> ownerLife;
    bool running = false;
    bool stopped = false;
};

// Each with its life token: a callback in the middle of a pass may delete components further on
// (a scene loaded from Update), and those must be skipped, not touched.
struct LiveComponent {
    Component* c;
    std::weak_ptr<const int> life;
    Component* get() const { return life.expired() ? nullptr : c; }
};

namespace {
struct DelayedDestroy {
    Ref<Object> target;
    double at;
};

struct WorldState {
    std::vector<std::unique_ptr<GameObject>> roots;
    int activeScene = 1;
    int buildDepth = 0;
    // Refs, not pointers: a teardown callback may queue something that its own tree takes along.
    std::vector<Ref<Object>> pendingDestroy;
    std::vector<DelayedDestroy> delayed;
    std::vector<std::shared_ptr<RoutineHandle::State>> routines;
    // While a pass steps routines, the first `held` entries (those it steps) stay in the list when
    // stopped, only marked, so its indices hold; the pass sweeps them out when it ends.
    int advancing = 0;
    size_t held = 0;
    // Whether the list may hold stopped routines, so a pass need not look through it for none.
    bool anyStopped = false;
    // The components that take part in the frame, in hierarchy order, kept until the tree changes
    // (an object made, moved, switched on or off, destroyed; a component added or toggled) instead of
    // being gathered anew on every frame.
    uint64_t treeVersion = 1;
    uint64_t listVersion = 0;
    // Goes up with the changes that may alter whom a per-frame call reaches: not with an object
    // switched on or off whose components have all started and turned out to have no Update,
    // LateUpdate or OnGUI of their own (a splash image shown for a moment on every pull).
    uint64_t callsVersion = 1;
    std::shared_ptr<std::vector<LiveComponent>> active;
    // From that list, for each per-frame call, the components it still has to reach: those not yet
    // started, and those whose Update, LateUpdate or OnGUI has not turned out to be the base's empty
    // one. `learned` counts what was found out since (a start, a base call), so they are filtered
    // again then.
    struct CallList {
        std::shared_ptr<std::vector<LiveComponent>> list;
        uint64_t version = 0, learned = 0;
    };
    CallList calls[4];
    uint64_t learned = 0;
};

WorldState& W() {
    return EngineContext::State<WorldState>();
}

template <class F>
void PreOrder(GameObject* go, F&& fn) {
    fn(go);
    // Index loop: callbacks may add children while we walk.
    for (size_t i = 0; i < go->children().size(); ++i) PreOrder(go->children()[i].get(), fn);
}

template <class F>
void PreOrderActive(GameObject* go, F&& fn) {
    if (!go->activeSelf()) return;
    fn(go);
    for (size_t i = 0; i < go->children().size(); ++i) PreOrderActive(go->children()[i].get(), fn);
}

// The frame's components: the kept list, gathered again only when the tree changed since. A pass
// holds on to the list it started with, so changes made by its callbacks take effect next pass.
const std::shared_ptr<std::vector<LiveComponent>>& ActiveComponents() {
    WorldState& w = W();
    if (!w.active || w.listVersion != w.treeVersion) {
        auto list = std::make_shared<std::vector<LiveComponent>>();
        list->reserve(w.active ? w.active->size() : 64);
        auto& roots = w.roots;
        for (size_t i = 0; i < roots.size(); ++i)
            PreOrderActive(roots[i].get(), [&](GameObject* go) {
                // Transforms have no behaviour of their own: no need to call on them every frame.
                for (auto& c : go->components())
                    if (c.get() != go->transform()) list->push_back({c.get(), c->lifeToken()});
            });
        w.active = std::move(list);
        w.listVersion = w.treeVersion;
    }
    return w.active;
}

enum CallKind { kStartCalls, kUpdateCalls, kLateUpdateCalls, kGuiCalls };
}  // namespace

bool World::Wants(const Component* c, int kind) {
    switch (kind) {
        case kStartCalls:
            return !c->started_;
        case kUpdateCalls:
            return !(c->noOwn_ & Component::kNoUpdate);
        case kLateUpdateCalls:
            return !(c->noOwn_ & Component::kNoLateUpdate);
        case kGuiCalls:
            return !(c->noOwn_ & Component::kNoGui);
    }
    return true;
}

// The kept list narrowed to the components one per-frame call still reaches (see CallList).
// Both hand out the kept list itself; a pass that walks one takes its own share of it.
const std::shared_ptr<std::vector<LiveComponent>>& World::CallsFor(int kind) {
    WorldState& w = W();
    auto& l = w.calls[kind];
    if (!l.list || l.version != w.callsVersion || l.learned != w.learned) {
        // The full list is gathered again only now: a change that reaches no call leaves it be.
        const auto& all = ActiveComponents();
        auto list = std::make_shared<std::vector<LiveComponent>>();
        for (auto& lc : *all)
            if (Component* c = lc.get(); c && Wants(c, kind)) list->push_back(lc);
        l.list = std::move(list);
        l.version = w.callsVersion;
        l.learned = w.learned;
    }
    return l.list;
}

void World::FewerCalls() {
    ++W().learned;
}

// ---- Objects and hierarchy

GameObject* World::NewObject(std::string name, Transform* parent, bool ui) {
    TreeChanged();
    std::unique_ptr<GameObject> go(new GameObject());
    go->SetName(std::move(name));
    GameObject* raw = go.get();
    std::unique_ptr<Transform> t;
    if (ui) {
        auto rect = std::make_unique<RectTransform>();
        raw->rectTransform_ = rect.get();
        t = std::move(rect);
    } else {
        t = std::make_unique<Transform>();
    }
    raw->transform_ = t.get();
    t->gameObject_ = raw;
    t->SetName(raw->name());
    t->awoken_ = true;  // transforms have no behaviour of their own
    raw->components_.push_back(std::move(t));
    if (parent) {
        raw->parent_ = parent->gameObject();
        parent->gameObject()->children_.push_back(std::move(go));
    } else {
        raw->scene_ = W().activeScene;
        W().roots.push_back(std::move(go));
    }
    return raw;
}

std::vector<std::unique_ptr<GameObject>>& World::SiblingsOf(GameObject* go) {
    return go->parent_ ? go->parent_->children_ : W().roots;
}

const std::vector<std::unique_ptr<GameObject>>& World::roots() {
    return W().roots;
}
int World::activeScene() {
    return W().activeScene;
}
void World::SetActiveScene(int handle) {
    W().activeScene = handle;
}
void World::SetSceneOf(GameObject* root, int handle) {
    root->scene_ = handle;
}

void World::Reparent(GameObject* go, GameObject* newParent) {
    TreeChanged();
    bool wasActive = go->activeInHierarchy();
    int scene = go->scene();
    auto& from = SiblingsOf(go);
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == go; });
    if (it == from.end()) return;
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.erase(it);
    go->parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(std::move(owned));
    } else {
        go->scene_ = scene;
        W().roots.push_back(std::move(owned));
    }
    bool nowActive = go->activeInHierarchy();
    if (wasActive != nowActive) nowActive ? BecameActive(go) : BecameInactive(go);
}

// ---- Lifecycle

void World::BeginBuild() {
    ++W().buildDepth;
}
void World::EndBuild() {
    if (W().buildDepth > 0) --W().buildDepth;
}
bool World::building() {
    return W().buildDepth > 0;
}

void World::Attached(Component* c) {
    TreeChanged();
    if (building()) return;
    GameObject* go = c->gameObject();
    if (!go->activeInHierarchy()) return;
    c->awoken_ = true;
    c->Awake();
    if (c->enabled_ && !c->enableCalled_ && go->activeInHierarchy() && !c->destroyPending()) {
        c->enableCalled_ = true;
        c->OnEnable();
    }
}

void World::Wake(GameObject* root) {
    if (building() || !root->activeInHierarchy()) return;
    PreOrderActive(root, [](GameObject* go) {
        auto& comps = go->components_;
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (!go->activeInHierarchy()) return;  // a callback switched it off again
            if (c->destroyPending()) continue;
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            if (c->enabled_ && !c->enableCalled_ && go->activeInHierarchy()) {
                c->enableCalled_ = true;
                c->OnEnable();
            }
        }
    });
}

void World::Toggled(GameObject* go) {
    // Whether switching it may change whom the per-frame calls reach: some component under it has not
    // started yet, or may have an Update, LateUpdate or OnGUI of its own.
    constexpr unsigned char kNone = Component::kNoUpdate | Component::kNoLateUpdate | Component::kNoGui;
    bool reaches = false;
    PreOrder(go, [&](GameObject* o) {
        for (auto& c : o->components_)
            if (c.get() != o->transform() && (!c->started_ || (c->noOwn_ & kNone) != kNone)) reaches = true;
    });
    if (reaches)
        TreeChanged();
    else
        ++W().treeVersion;
}

void World::BecameActive(GameObject* go) {
    Toggled(go);
    Wake(go);
}

void World::BecameInactive(GameObject* go) {
    Toggled(go);
    PreOrder(go, [](GameObject* o) {
        auto& comps = o->components_;
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (!c->enableCalled_) continue;
            c->enableCalled_ = false;
            StopRoutines(c);
            c->OnDisable();
        }
    });
}

void World::ComponentEnabledChanged(Component* c) {
    TreeChanged();
    GameObject* go = c->gameObject();
    if (!c->awoken_ || !go->activeInHierarchy()) return;
    if (c->enabled_ && !c->enableCalled_) {
        c->enableCalled_ = true;
        c->OnEnable();
    } else if (!c->enabled_ && c->enableCalled_) {
        c->enableCalled_ = false;
        StopRoutines(c);
        c->OnDisable();
    }
}

void World::QueueDestroy(Object* o, float delay) {
    if (!o || o->destroyPending_) return;
    if (delay > 0) {
        W().delayed.push_back({Ref<Object>(o), Time::timeAsDouble() + delay});
        return;
    }
    if (dynamic_cast<Transform*>(o)) {
        Debug::LogError("Destroying a transform is not allowed; destroy its game object instead.");
        return;
    }
    o->destroyPending_ = true;
    W().pendingDestroy.emplace_back(o);
}

void World::RunDelayedDestroys() {
    auto& d = W().delayed;
    if (d.empty()) return;
    double now = Time::timeAsDouble();
    std::vector<DelayedDestroy> keep;
    std::vector<Object*> due;
    for (auto& e : d) {
        if (!e.target) continue;
        if (now >= e.at)
            due.push_back(e.target.get());
        else
            keep.push_back(e);
    }
    d = std::move(keep);
    for (Object* o : due) QueueDestroy(o, 0);
}

namespace {
bool AncestorPending(GameObject* go) {
    for (GameObject* p = go->parent(); p; p = p->parent())
        if (p->destroyPending()) return true;
    return false;
}
}  // namespace

void World::FlushDestroyed() {
    if (!W().pendingDestroy.empty()) TreeChanged();
    // Callbacks during teardown may destroy more; keep going until nothing is pending.
    for (int round = 0; round < 64 && !W().pendingDestroy.empty(); ++round) {
        std::vector<Ref<Object>> batch;
        batch.swap(W().pendingDestroy);
        std::vector<GameObject*> objects;
        std::vector<Component*> components;
        for (auto& ref : batch) {
            Object* o = ref.get();
            if (!o) continue;  // already gone with an object destroyed before it
            if (auto* go = dynamic_cast<GameObject*>(o))
                objects.push_back(go);
            else if (auto* c = dynamic_cast<Component*>(o))
                components.push_back(c);
        }
        // A pending object takes its children and components along; skip those queued separately.
        std::vector<GameObject*> tops;
        for (GameObject* go : objects)
            if (!AncestorPending(go)) tops.push_back(go);
        std::vector<Component*> lone;
        for (Component* c : components)
            if (!c->gameObject()->destroyPending() && !AncestorPending(c->gameObject())) lone.push_back(c);

        auto tearDown = [](Component* c) {
            StopRoutines(c);
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
            if (c->awoken_ && dynamic_cast<Transform*>(c) == nullptr) {
                c->awoken_ = false;
                c->OnDestroy();
            }
        };
        for (Component* c : lone) {
            tearDown(c);
            auto& comps = c->gameObject()->components_;
            auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == c; });
            if (it != comps.end()) comps.erase(it);
        }
        for (GameObject* go : tops) {
            PreOrder(go, [&](GameObject* o) {
                for (size_t i = 0; i < o->components_.size(); ++i) tearDown(o->components_[i].get());
            });
            auto& sib = SiblingsOf(go);
            auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == go; });
            if (it != sib.end()) {
                std::unique_ptr<GameObject> doomed = std::move(*it);
                sib.erase(it);
            }
        }
    }
}

void World::DestroyScene(int handle) {
    for (auto& r : W().roots)
        if (r->scene_ == handle) QueueDestroy(r.get(), 0);
    FlushDestroyed();
}

// ---- Routines

RoutineHandle World::StartRoutine(Component* owner, Routine routine) {
    if (!routine.valid() || routine.done()) return {};
    auto state = std::make_shared<RoutineHandle::State>();
    state->routine = std::move(routine);
    state->owner = owner;
    state->ownerLife = owner->lifeToken();
    state->routine.stopFlag_ = &state->stopped;
    W().routines.push_back(state);
    state->running = true;
    bool finished = state->routine.Begin();
    state->running = false;
    if (finished || state->stopped) {
        auto& list = W().routines;
        list.erase(std::remove(list.begin(), list.end(), state), list.end());
        return {};
    }
    return RoutineHandle(state);
}

void World::StopRoutine(const RoutineHandle& h) {
    auto state = h.state_.lock();
    if (!state || state->stopped) return;
    state->stopped = true;
    W().anyStopped = true;
    if (!state->running) {
        auto& list = W().routines;
        auto from = list.begin() + static_cast<std::ptrdiff_t>(std::min(W().held, list.size()));
        list.erase(std::remove(from, list.end(), state), list.end());
    }
}

namespace {
// Takes out the stopped routines that no pass is stepping over.
void SweepStoppedRoutines() {
    WorldState& w = W();
    if (!w.anyStopped) return;
    auto& list = w.routines;
    auto from = list.begin() + static_cast<std::ptrdiff_t>(std::min(w.held, list.size()));
    bool left = w.held > 0;  // those a pass holds are swept when it ends
    list.erase(std::remove_if(from, list.end(),
                              [&](auto& s) {
                                  if (s->stopped && s->running) left = true;
                                  return s->stopped && !s->running;
                              }),
               list.end());
    w.anyStopped = left;
}
}  // namespace

void World::StopRoutines(Component* owner) {
    auto& list = W().routines;
    for (auto& s : list)
        if (s->owner == owner) s->stopped = W().anyStopped = true;
    // Running ones (this may be called from inside a routine) are removed once their step returns.
    SweepStoppedRoutines();
}

void World::AdvanceRoutines(Routine::Phase phase) {
    // The routines there were when the pass began, by index: ones started meanwhile are appended
    // after them and wait for the next pass, and none is taken out before the pass ends, so no copy
    // of the list is needed.
    WorldState& w = W();
    const size_t count = w.routines.size();
    if (w.advancing++ == 0) w.held = count;
    for (size_t i = 0; i < count && i < w.routines.size(); ++i) {
        RoutineHandle::State* state = w.routines[i].get();
        if (state->stopped || state->ownerLife.expired()) {
            state->stopped = w.anyStopped = true;
            continue;
        }
        if (!state->routine.MayStep(phase)) continue;
        // Held for the step: a world cleared from inside it must not free it under us.
        std::shared_ptr<RoutineHandle::State> s = w.routines[i];
        s->running = true;
        bool finished = s->routine.Advance(phase);
        s->running = false;
        if (finished) s->stopped = w.anyStopped = true;
    }
    if (--w.advancing == 0) w.held = 0;
    SweepStoppedRoutines();
}

size_t World::runningRoutineCount() {
    return W().routines.size();
}

// ---- Frame phases

void World::TreeChanged() {
    ++W().treeVersion;
    ++W().callsVersion;
}
uint64_t World::treeVersion() {
    return W().treeVersion;
}

namespace {
// Whether a component of the list still takes part: the list was gathered from the active tree, so
// while nothing changed since, being enabled is enough; after a change, ask its whole parent chain.
bool Takes(const Component* c, uint64_t version, const uint64_t& now) {
    return c->enabled() && (now == version || c->isActiveAndEnabled());
}
}  // namespace

void World::RunStartAndUpdate() {
    // Both lists are taken before any Start runs, as the one full list used to be.
    auto starting = CallsFor(kStartCalls);
    auto comps = CallsFor(kUpdateCalls);
    uint64_t version = W().callsVersion;
    const uint64_t& now = W().callsVersion;
    for (auto& lc : *starting)
        if (Component* c = lc.get(); c && c->enableCalled_ && !c->started_ && Takes(c, version, now)) {
            c->started_ = true;
            FewerCalls();
            c->Start();
        }
    for (auto& lc : *comps)
        if (Component* c = lc.get(); c && c->started_ && c->enableCalled_ && Takes(c, version, now))
            c->Update();
}

void World::RunLateUpdate() {
    auto comps = CallsFor(kLateUpdateCalls);
    uint64_t version = W().callsVersion;
    const uint64_t& now = W().callsVersion;
    for (auto& lc : *comps)
        if (Component* c = lc.get(); c && c->started_ && c->enableCalled_ && Takes(c, version, now))
            c->LateUpdate();
}

void World::ForEachComponent(const std::function<void(Component*)>& fn) {
    auto comps = ActiveComponents();
    uint64_t version = W().listVersion;
    const uint64_t& now = W().treeVersion;
    for (auto& lc : *comps)
        if (Component* c = lc.get(); c && c->enableCalled_ && Takes(c, version, now)) fn(c);
}

void World::GuiComponents(std::vector<Component*>& out) {
    auto comps = CallsFor(kGuiCalls);
    uint64_t version = W().callsVersion;
    const uint64_t& now = W().callsVersion;
    for (auto& lc : *comps)
        if (Component* c = lc.get(); c && c->enableCalled_ && Takes(c, version, now)) out.push_back(c);
}

void World::Clear() {
    TreeChanged();
    for (auto& r : W().roots) QueueDestroy(r.get(), 0);
    FlushDestroyed();
    W().roots.clear();
    W().routines.clear();
    W().delayed.clear();
    W().pendingDestroy.clear();
    W().buildDepth = 0;
    W().activeScene = 1;
}

bool RoutineHandle::running() const {
    auto s = state_.lock();
    return s && !s->stopped;
}

}  // namespace engine
