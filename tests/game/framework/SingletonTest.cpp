/*
 * Checks that Singleton builds its object at the first Instance() call and hands out the same one
 * afterwards, using a counter in the constructor.
 */
#include <gtest/gtest.h>

#include "game/framework/Singleton.h"

namespace tallowen {
namespace {

struct Counter {
    Counter() { ++made; }
    static inline int made = 0;
    int value = 0;
};

TEST(Singleton, MadeOnFirstUseAndKeptAfterwards) {
    EXPECT_EQ(Counter::made, 0);
    Singleton<Counter>::Instance().value = 7;
    EXPECT_EQ(&Singleton<Counter>::Instance(), &Singleton<Counter>::Instance());
    EXPECT_EQ(Singleton<Counter>::Instance().value, 7);
    EXPECT_EQ(Counter::made, 1);
}

}  // namespace
}  // namespace tallowen
