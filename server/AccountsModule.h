#pragma once
// Anonymous accounts. Signing in anonymously makes a new player id with a session token (short-lived,
// the Bearer token of every other request) and a refresh token (long-lived, kept by the device to
// get a new pair for the same player). Refreshing spends the refresh token. Unknown, expired or
// malformed tokens answer 401. Only tokens' hashes are stored.
//
//   POST /auth/v1/anonymous                          -> 200 {playerId, sessionToken, expiresIn, refreshToken}
//   POST /auth/v1/refresh   {"refreshToken": "..."}  -> 200 the same shape, same playerId
//   GET  /auth/v1/me        (session)                -> 200 {playerId}
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/Module.h"
#include "server/Tokens.h"

namespace services {

// What the accounts module keeps, behind which any database can stand. Times are Unix milliseconds.
class AccountStore {
public:
    enum class Kind { Session = 0, Refresh = 1 };
    struct FoundSession {
        std::string player;
        int64_t expiresAt = 0;
    };
    virtual ~AccountStore() = default;
    virtual void AddPlayer(const std::string& playerId, int64_t now) = 0;
    virtual void AddToken(const TokenHash& hash, Kind kind, const std::string& playerId,
                          int64_t expiresAt) = 0;
    // The player of a token of that kind that has not expired at `now`.
    virtual std::optional<std::string> FindToken(const TokenHash& hash, Kind kind, int64_t now) = 0;
    // A session token's player and expiry, when it has not expired at `now`.
    virtual std::optional<FoundSession> FindSession(const TokenHash& hash, int64_t now) = 0;
    // Removes the token; true when it was there (so a refresh token is spent exactly once).
    virtual bool RemoveToken(const TokenHash& hash) = 0;
    virtual void RemoveExpired(int64_t now) = 0;
    // Runs the calls made inside `body` as one unit: all of them or none.
    virtual void Atomically(const std::function<void()>& body) = 0;
};

std::unique_ptr<AccountStore> MakeSqliteAccountStore(Store& store);

class AccountsModule : public Module {
public:
    std::string_view Name() const override { return "accounts"; }
    void Open(ServiceContext& context) override;
    void Stop() override;

private:
    Response SignIn(const std::string& playerId);
    void ScheduleCleanup();

    std::unique_ptr<AccountStore> store_;
    const ServerOptions* options_ = nullptr;
    const Logger* log_ = nullptr;
    std::unique_ptr<boost::asio::steady_timer> cleanup_;
    // Sessions already looked up, by token hash; forgotten at expiry or all at once when full.
    static constexpr size_t kKnownSessions = 100000;
    std::unordered_map<std::string, AccountStore::FoundSession> known_;
    bool stopped_ = false;
};

}  // namespace services
