/*
 * Exercises the process-wide event bus: subscribing, removing and triggering callbacks, the log
 * line each step writes, and what happens when listeners change the list during a trigger.
 * Listeners write their names into a journal local to the test, so call order is compared as a
 * list of strings. Subscriptions made through Sub are recorded and undone in TearDown, because
 * leftovers would change the subscriber counts that other tests compare.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "game/framework/EventsManager.h"

using namespace tallowen;
using engine::LogCapture;

namespace {

// The bus lives for the whole process, so every test takes back what it subscribed.
class EventsManagerTest : public ::testing::Test {
protected:
    void Sub(TriggerEventType type, EventCallback cb) {
        // The type and callback are kept together because removal needs both, and the bus finds an
        // entry by comparing callbacks.
        subscribed_.push_back({type, cb});
        EventsManager::SubscribeEventListener(type, cb);
    }
    // The test's local listeners are already gone here, so the callbacks may be compared but not
    // called. One unsubscribe takes out one copy, and asking for a callback that is no longer
    // listed removes nothing.
    void TearDown() override {
        for (auto& [type, cb] : subscribed_)
            for (int i = 0; i < 8; ++i) EventsManager::UnsubscribeEventListener(type, cb);
    }
    std::vector<std::pair<TriggerEventType, EventCallback>> subscribed_;
};

// Two methods on one type let the equality test vary the method and the object separately.
struct Listener {
    std::vector<std::string>* journal;
    std::string name;
    void OnEvent() { journal->push_back(name); }
    void OnOther() { journal->push_back(name + ".other"); }
};

// A free function has no object to carry its journal, so a test that triggers FreeListener must
// point this at its own vector first.
std::vector<std::string>* freeJournal = nullptr;
void FreeListener() {
    freeJournal->push_back("free");
}

}  // namespace

TEST(EventCallbackTest, EqualityFollowsOperationAndObject) {
    std::vector<std::string> j;
    Listener a{&j, "a"}, b{&j, "b"};
    EXPECT_EQ(EventCallback(&a, &Listener::OnEvent), EventCallback(&a, &Listener::OnEvent));
    EXPECT_NE(EventCallback(&a, &Listener::OnEvent), EventCallback(&b, &Listener::OnEvent));
    EXPECT_NE(EventCallback(&a, &Listener::OnEvent), EventCallback(&a, &Listener::OnOther));
    EXPECT_EQ(EventCallback(&FreeListener), EventCallback(&FreeListener));
    EXPECT_NE(EventCallback(&FreeListener), EventCallback(&a, &Listener::OnEvent));
    // The two lambdas have different types and cannot be compared, so a callback built this way is
    // identified by its object and the given name. The body plays no part.
    EXPECT_EQ(EventCallback(&a, "tick", [] {}), EventCallback(&a, "tick", [] {}));
    EXPECT_NE(EventCallback(&a, "tick", [] {}), EventCallback(&b, "tick", [] {}));
    EXPECT_NE(EventCallback(&a, "tick", [] {}), EventCallback(&a, "tock", [] {}));
    EXPECT_EQ(EventCallback(), EventCallback(nullptr));
    EXPECT_NE(EventCallback(), EventCallback(&FreeListener));
    // A method bound to a null object gives an empty callback, which tests as false.
    EXPECT_FALSE(EventCallback(static_cast<Listener*>(nullptr), &Listener::OnEvent));
}

TEST_F(EventsManagerTest, LogLinesAndDuplicateSubscriptions) {
    std::vector<std::string> j;
    Listener a{&j, "a"}, b{&j, "b"};
    LogCapture log;
    Sub(TriggerEventType::GOTO_MENU, EventCallback(&a, &Listener::OnEvent));
    Sub(TriggerEventType::GOTO_MENU, EventCallback(&b, &Listener::OnEvent));
    // Subscribing the same callback again is not filtered out: a is listed twice and runs twice,
    // in subscription order.
    Sub(TriggerEventType::GOTO_MENU, EventCallback(&a, &Listener::OnEvent));
    EventsManager::TriggerEvent(TriggerEventType::GOTO_MENU);
    EXPECT_EQ(j, (std::vector<std::string>{"a", "b", "a"}));

    // A fresh callback for the same operation removes only the earlier copy; b keeps its place.
    EventsManager::UnsubscribeEventListener(TriggerEventType::GOTO_MENU,
                                            EventCallback(&a, &Listener::OnEvent));
    j.clear();
    EventsManager::TriggerEvent(TriggerEventType::GOTO_MENU);
    EXPECT_EQ(j, (std::vector<std::string>{"b", "a"}));

    // The unsubscribe line reports the count before the removal. It says 3 although one entry is
    // about to go, and the next trigger reports 2.
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                               "EventsManager: SubscribeEventListener type GOTO_MENU Subscribers count 1",
                               "EventsManager: SubscribeEventListener type GOTO_MENU Subscribers count 2",
                               "EventsManager: SubscribeEventListener type GOTO_MENU Subscribers count 3",
                               "EventsManager: TriggerEvent type GOTO_MENU Subscribers count 3",
                               "EventsManager: UnsubscribeEventListener type GOTO_MENU Subscribers count 3",
                               "EventsManager: TriggerEvent type GOTO_MENU Subscribers count 2",
                           }));
}

TEST_F(EventsManagerTest, NeverSubscribedKindsAndEmptiedListsAndMissingCallbacks) {
    std::vector<std::string> j;
    Listener a{&j, "a"}, b{&j, "b"};
    LogCapture log;
    // Nobody ever subscribed to this kind in the process: no line at all.
    EventsManager::TriggerEvent(TriggerEventType::NETWORK_INIT_CLIENT);
    // The silence depends on no test in this process subscribing to this kind. Once a kind has had
    // a list, even an emptied one, its triggers are logged.
    EventsManager::UnsubscribeEventListener(TriggerEventType::NETWORK_INIT_CLIENT,
                                            EventCallback(&a, &Listener::OnEvent));
    EXPECT_TRUE(log.Texts().empty());

    Sub(TriggerEventType::PAUSE_GAME, EventCallback(&a, &Listener::OnEvent));
    // b was never subscribed, so this removes nothing but still logs the current count of 1.
    // Removing a then logs 1 as well, and the trigger after it finds 0.
    EventsManager::UnsubscribeEventListener(TriggerEventType::PAUSE_GAME,
                                            EventCallback(&b, &Listener::OnEvent));
    EventsManager::UnsubscribeEventListener(TriggerEventType::PAUSE_GAME,
                                            EventCallback(&a, &Listener::OnEvent));
    EventsManager::TriggerEvent(TriggerEventType::PAUSE_GAME);
    EXPECT_TRUE(j.empty());
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                               "EventsManager: SubscribeEventListener type PAUSE_GAME Subscribers count 1",
                               "EventsManager: UnsubscribeEventListener type PAUSE_GAME Subscribers count 1",
                               "EventsManager: UnsubscribeEventListener type PAUSE_GAME Subscribers count 1",
                               "EventsManager: TriggerEvent type PAUSE_GAME Subscribers count 0",
                           }));
}

TEST_F(EventsManagerTest, EmptyCallbacksAreCountedAndSkipped) {
    std::vector<std::string> j;
    freeJournal = &j;
    // An empty callback takes a place in the list and is counted, so the trigger reports 2
    // subscribers though only the free function runs.
    Sub(TriggerEventType::END_APP, EventCallback());
    Sub(TriggerEventType::END_APP, EventCallback(&FreeListener));
    LogCapture log;
    EventsManager::TriggerEvent(TriggerEventType::END_APP);
    EXPECT_EQ(j, (std::vector<std::string>{"free"}));
    EXPECT_TRUE(log.Has("EventsManager: TriggerEvent type END_APP Subscribers count 2"));
    // The empty one is found equal to a fresh empty callback.
    EventsManager::UnsubscribeEventListener(TriggerEventType::END_APP, EventCallback());
    j.clear();
    EventsManager::TriggerEvent(TriggerEventType::END_APP);
    EXPECT_TRUE(log.Has("EventsManager: TriggerEvent type END_APP Subscribers count 1"));
    EXPECT_EQ(j, (std::vector<std::string>{"free"}));
}

TEST_F(EventsManagerTest, SubscribingDuringATriggerWaitsForTheNextOne) {
    std::vector<std::string> j;
    Listener late{&j, "late"};
    // Enough subscriptions to move the list's storage while the first listener runs.
    EventCallback adder(this, "adder", [&] {
        j.push_back("adder");
        // The trigger took its count of 1 before calling the adder, so the 20 new entries lie
        // beyond its walk.
        for (int i = 0; i < 20; ++i)
            Sub(TriggerEventType::START_GAME, EventCallback(&late, &Listener::OnEvent));
    });
    Sub(TriggerEventType::START_GAME, adder);
    EventsManager::TriggerEvent(TriggerEventType::START_GAME);
    EXPECT_EQ(j, (std::vector<std::string>{"adder"}));
    // With the adder gone the next trigger calls just the 20 late entries. Left in, it would add
    // 20 more and write its own name too.
    EventsManager::UnsubscribeEventListener(TriggerEventType::START_GAME, adder);
    j.clear();
    EventsManager::TriggerEvent(TriggerEventType::START_GAME);
    EXPECT_EQ(j.size(), 20u);
}

TEST_F(EventsManagerTest, ReentrantTriggerRunsToItsEndFirst) {
    std::vector<std::string> j;
    Listener inner{&j, "inner"};
    // A trigger calls its listeners directly and does not queue them, so the inner event is
    // finished before "outer.end" is written, and "after" has to wait for both.
    Sub(TriggerEventType::MAIN_MENU, EventCallback(this, "outer", [&] {
            j.push_back("outer.begin");
            EventsManager::TriggerEvent(TriggerEventType::GAME_LOADED);
            j.push_back("outer.end");
        }));
    Sub(TriggerEventType::MAIN_MENU, EventCallback(this, "after", [&] { j.push_back("after"); }));
    Sub(TriggerEventType::GAME_LOADED, EventCallback(&inner, &Listener::OnEvent));
    EventsManager::TriggerEvent(TriggerEventType::MAIN_MENU);
    EXPECT_EQ(j, (std::vector<std::string>{"outer.begin", "inner", "outer.end", "after"}));

    // The same kind raised from its own listener, once.
    j.clear();
    int depth = 0;
    // Call 0 writes self0, raises depth to 1 and triggers again. That nested walk writes self1,
    // skips a third trigger because depth is no longer 0, and runs inner. The first walk then
    // resumes and runs inner once more. Without the depth check the recursion would not end.
    Sub(TriggerEventType::GAME_UPDATE, EventCallback(this, "self", [&] {
            j.push_back("self" + std::to_string(depth));
            if (depth++ == 0) EventsManager::TriggerEvent(TriggerEventType::GAME_UPDATE);
        }));
    Sub(TriggerEventType::GAME_UPDATE, EventCallback(&inner, &Listener::OnEvent));
    EventsManager::TriggerEvent(TriggerEventType::GAME_UPDATE);
    EXPECT_EQ(j, (std::vector<std::string>{"self0", "self1", "inner", "inner"}));
}

// Removal while a trigger walks the list: the count was fixed at the start, later callbacks move up,
// and the walk must stop at the shortened end instead of reading past it.
TEST_F(EventsManagerTest, RemovalDuringATriggerNeverReadsPastTheEnd) {
    struct Case {
        const char* what;
        int remover;                      // position of the listener that removes
        std::vector<int> removes;         // positions (at subscription) it takes out
        std::vector<std::string> called;  // who runs in that trigger
    };
    // The walk goes by index. When 0 removes itself the list becomes 1, 2 and the next index, 1,
    // holds listener 2, so listener 1 is skipped. When 1 removes 0, index 2 is already past the
    // end and listener 2 is skipped. Removing a later entry only shortens the walk.
    const std::vector<Case> cases = {
        {"itself, first", 0, {0}, {"0", "2"}}, {"itself, last", 2, {2}, {"0", "1", "2"}},
        {"a later one", 0, {2}, {"0", "1"}},   {"an earlier one", 1, {0}, {"0", "1"}},
        {"every one", 0, {0, 1, 2}, {"0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> j;
        std::vector<EventCallback> cbs;
        for (int i = 0; i < 3; ++i) {
            std::string name = std::to_string(i);
            // name and i are copied because they end with the loop pass. cbs is taken by
            // reference, since it is still being filled here and must be complete when the trigger
            // runs.
            std::function<void()> body = [&, name, i] {
                j.push_back(name);
                if (i == c.remover)
                    for (int r : c.removes)
                        EventsManager::UnsubscribeEventListener(TriggerEventType::RESTART_GAME, cbs[r]);
            };
            // The position serves as the callback's name, which is what makes the three entries
            // distinct when one of them is removed.
            cbs.emplace_back(this, name, body);
        }
        for (auto& cb : cbs) Sub(TriggerEventType::RESTART_GAME, cb);
        EventsManager::TriggerEvent(TriggerEventType::RESTART_GAME);
        EXPECT_EQ(j, c.called);
        // Takes out whatever the case left behind, so the next case again starts with exactly
        // three entries.
        for (auto& cb : cbs) EventsManager::UnsubscribeEventListener(TriggerEventType::RESTART_GAME, cb);
    }
}

TEST_F(EventsManagerTest, AFailingListenerEndsTheTriggerAndReachesTheRaiser) {
    std::vector<std::string> j;
    Listener after{&j, "after"};
    Sub(TriggerEventType::END_GAME_HALT,
        EventCallback(this, "throws", [] { throw std::runtime_error("boom"); }));
    Sub(TriggerEventType::END_GAME_HALT, EventCallback(&after, &Listener::OnEvent));
    // The bus does not catch the exception: it passes through TriggerEvent to the caller, and
    // listeners later in the list are not called.
    EXPECT_THROW(EventsManager::TriggerEvent(TriggerEventType::END_GAME_HALT), std::runtime_error);
    EXPECT_TRUE(j.empty());
}

TEST(TriggerEventTypeTest, NamesAndValues) {
    EXPECT_EQ(ToString(TriggerEventType::SIGNIN_SUCCESS), "SIGNIN_SUCCESS");
    EXPECT_EQ(ToString(TriggerEventType::FIREBASE_INITIALIZED), "FIREBASE_INITIALIZED");
    // The numeric values are fixed by these checks, so inserting an enumerator before one of them
    // fails here.
    EXPECT_EQ(static_cast<int>(TriggerEventType::GOTO_MENU), 9);
    EXPECT_EQ(ToString(TriggerEventType::MATCHED_CURRECT_PIECE), "MATCHED_CURRECT_PIECE");
    EXPECT_EQ(static_cast<int>(TriggerEventType::NETWORK_INIT_CLIENT), 23);
    EXPECT_EQ(ToString(TriggerEventType::NETWORK_INIT_CLIENT), "NETWORK_INIT_CLIENT");
    // A value with no enumerator prints as its number.
    EXPECT_EQ(ToString(static_cast<TriggerEventType>(24)), "24");
}
