/*
 * Checks what Invoke does when a listener removes itself and a later one in the middle of the
 * call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Listeners.h"

using namespace engine;

TEST(Listeners, ListenerRemovedDuringRaiseIsSkippedAndSelfRemovalIsSafe) {
    Listeners<int> l;
    std::vector<std::string> calls;
    Listeners<int>::Id second = 0, first = 0;
    first = l.AddListener([&](int v) {
        calls.push_back("first " + std::to_string(v));
        l.RemoveListener(first);
        l.RemoveListener(second);
    });
    second = l.AddListener([&](int) { calls.push_back("second"); });
    l.AddListener([&](int) { calls.push_back("third"); });
    // The first call runs first, skips second, which has just been removed, and still reaches
    // third; the second call finds third alone.
    l.Invoke(7);
    l.Invoke(8);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 7", "third", "third"}));
}
