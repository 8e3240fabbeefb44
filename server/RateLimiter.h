#pragma once
// Per-client token buckets. Each client (by address) may make `rate` requests a second on average
// and `burst` at once; a refused request is told how many whole seconds to wait. Memory stays
// bounded: buckets that have refilled are forgotten by Sweep, and past maxClients the oldest go.
#include <chrono>
#include <string>
#include <unordered_map>

namespace services {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    RateLimiter(double rate, double burst, size_t maxClients = 100000);

    // 0 when the request may go ahead, else the seconds to put in Retry-After (at least 1).
    int Take(const std::string& client, Clock::time_point now = Clock::now());
    void Sweep(Clock::time_point now = Clock::now());
    size_t clients() const { return buckets_.size(); }

private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    double rate_, burst_;
    size_t maxClients_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace services
