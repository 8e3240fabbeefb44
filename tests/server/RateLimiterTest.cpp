/*
 * Drives the rate limiter with explicit times instead of sleeping: Take returns 0 when a request
 * may pass and otherwise the whole seconds to wait.
 */
#include <gtest/gtest.h>

#include "server/RateLimiter.h"

namespace services {
namespace {

using namespace std::chrono_literals;

TEST(RateLimiter, BurstThenSteadyRatePerClient) {
    RateLimiter limiter(2, 3);
    auto t = RateLimiter::Clock::now();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(limiter.Take("a", t), 0);
    // The bucket is empty and refills at 2 per second, so the wait of 0.5 s is rounded up to 1.
    EXPECT_EQ(limiter.Take("a", t), 1);
    EXPECT_EQ(limiter.Take("b", t), 0) << "another client has its own bucket";
    EXPECT_EQ(limiter.Take("a", t + 500ms), 0) << "half a second at 2/s refills one";
    EXPECT_EQ(limiter.Take("a", t + 500ms), 1);
}

TEST(RateLimiter, RetryAfterCoversTheWholeWait) {
    RateLimiter slow(0.1, 1);
    auto t = RateLimiter::Clock::now();
    EXPECT_EQ(slow.Take("a", t), 0);
    EXPECT_EQ(slow.Take("a", t), 10);
}

TEST(RateLimiter, MemoryStaysBounded) {
    RateLimiter limiter(1, 1, 100);
    auto t = RateLimiter::Clock::now();
    for (int i = 0; i < 1000; ++i) limiter.Take("client" + std::to_string(i), t);
    EXPECT_LE(limiter.clients(), 100u);
    // After 10 s at 1 per second each bucket is full again and can be forgotten.
    limiter.Sweep(t + 10s);
    EXPECT_EQ(limiter.clients(), 0u);
}

}  // namespace
}  // namespace services
