/*
 * Grants or refuses requests from token buckets that are refilled by arithmetic when their client
 * returns, so no timer is needed; Take sweeps only when a new client finds the table full.
 */
#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace services {

// A rate of 0 would divide by zero in Take, and a burst under 1 would never admit a request.
RateLimiter::RateLimiter(double rate, double burst, size_t maxClients)
    : rate_(std::max(rate, 0.001)), burst_(std::max(burst, 1.0)), maxClients_(maxClients) {}

int RateLimiter::Take(const std::string& client, Clock::time_point now) {
    auto it = buckets_.find(client);
    if (it == buckets_.end()) {
        if (buckets_.size() >= maxClients_) Sweep(now);
        if (buckets_.size() >= maxClients_) buckets_.erase(buckets_.begin());
        it = buckets_.emplace(client, Bucket{burst_, now}).first;
    }
    Bucket& b = it->second;
    double elapsed = std::chrono::duration<double>(now - b.last).count();
    b.tokens = std::min(burst_, b.tokens + std::max(elapsed, 0.0) * rate_);
    b.last = now;
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return 0;
    }
    // With rate 0.5 and 0.25 tokens left, 0.75 / 0.5 = 1.5 rounds up to 2 seconds.
    return std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / rate_)));
}

void RateLimiter::Sweep(Clock::time_point now) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        double elapsed = std::chrono::duration<double>(now - it->second.last).count();
        // A refilled bucket equals the one Take would create anew, so forgetting it gives the
        // client nothing extra.
        if (it->second.tokens + elapsed * rate_ >= burst_)
            it = buckets_.erase(it);
        else
            ++it;
    }
}

}  // namespace services
