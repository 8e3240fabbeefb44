#pragma once
// Anonymous sign-in against tallowen-services. The session (player id, session token and its
// expiry, refresh token, and the address it belongs to) is kept in "cloud-session.json" in the data
// folder, readable and writable by its owner only, so a later run starts signed in, and authorised
// while the token is still valid. A session kept for another address counts as none.
// Main thread only, except SessionToken, which any thread may read.
#include <cstdint>
#include <string>

#include "engine/Task.h"

namespace platform::cloud {

class Authentication {
public:
    static Authentication& Instance();

    bool IsSignedIn() const;    // a player id is known
    bool IsAuthorized() const;  // and its session token has not expired
    const std::string& PlayerId() const;

    // Signs in anonymously: with a kept refresh token the same player gets a new session, otherwise
    // (or when that token is refused) a new player is made. Fails with AuthenticationException when
    // the services cannot be reached or refuse, RequestFailedException for an unreadable answer.
    engine::Task<> SignInAnonymouslyAsync();

    // The current session token, empty when not authorised. Safe from any thread.
    std::string SessionToken() const;

    // The kept session's file.
    static std::string SessionFile();

    // Reads the kept session (CloudServices::InitializeAsync does this).
    void Load();
    void Reset();  // forgets the session in memory

private:
    Authentication() = default;
    void Store(const std::string& player, const std::string& token, int64_t expiresAtMs,
               const std::string& refresh);
    struct Session {
        std::string playerId, token, refresh, address;
        int64_t expiresAtMs = 0;
    };
    Session session_;
};

}  // namespace platform::cloud
