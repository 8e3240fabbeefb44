/*
 * Issues, checks, renews and expires the tokens that identify anonymous players. Open prepares the
 * store, gives the router a session check and the routes, then starts the cleanup timer. Both
 * sign-in routes end in SignIn, which they call inside Atomically so that its two token inserts
 * stand or fall with the route's own changes. The session check looks in known_ first and in the
 * store second. Expiry is compared in Unix milliseconds throughout, and a token is already expired
 * at the exact millisecond of its expires_at.
 */
#include "server/AccountsModule.h"

namespace services {

namespace {
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One prepared statement per operation, reused for each call. Queries that return a row copy its
// columns out and then call Reset, so the statement is ready for the next bind.
class SqliteAccountStore : public AccountStore {
public:
    explicit SqliteAccountStore(Store& s) : store_(s) {
        // The tables must exist before the statements below are prepared, because SQLite resolves
        // table names when it compiles a statement.
        s.Schema(
            "CREATE TABLE IF NOT EXISTS accounts_players (id TEXT PRIMARY KEY, created_at INTEGER NOT NULL);"
            "CREATE TABLE IF NOT EXISTS accounts_tokens (hash BLOB PRIMARY KEY, kind INTEGER NOT NULL,"
            " player_id TEXT NOT NULL REFERENCES accounts_players(id), expires_at INTEGER NOT NULL);"
            "CREATE INDEX IF NOT EXISTS accounts_tokens_expiry ON accounts_tokens(expires_at);");
        addPlayer_ = s.Prepare("INSERT INTO accounts_players (id, created_at) VALUES (?1, ?2)");
        addToken_ = s.Prepare(
            "INSERT INTO accounts_tokens (hash, kind, player_id, expires_at) VALUES (?1, ?2, ?3, ?4)");
        find_ = s.Prepare(
            "SELECT player_id FROM accounts_tokens WHERE hash = ?1 AND kind = ?2 AND expires_at > ?3");
        remove_ = s.Prepare("DELETE FROM accounts_tokens WHERE hash = ?1");
        // Fixed to kind 0, Kind::Session, so a refresh token presented as a session finds nothing.
        // The enum's numbers are stored in the table and must keep their meaning.
        session_ = s.Prepare(
            "SELECT player_id, expires_at FROM accounts_tokens WHERE hash = ?1 AND kind = 0 AND expires_at > "
            "?2");
        expired_ = s.Prepare("DELETE FROM accounts_tokens WHERE expires_at <= ?1");
    }
    void AddPlayer(const std::string& playerId, int64_t now) override {
        addPlayer_->Bind(1, playerId).Bind(2, now).Run();
    }
    void AddToken(const TokenHash& hash, Kind kind, const std::string& playerId, int64_t expiresAt) override {
        addToken_->BindBlob(1, hash.data(), hash.size())
            .Bind(2, static_cast<int64_t>(kind))
            .Bind(3, playerId)
            .Bind(4, expiresAt)
            .Run();
    }
    std::optional<FoundSession> FindSession(const TokenHash& hash, int64_t now) override {
        session_->BindBlob(1, hash.data(), hash.size()).Bind(2, now);
        std::optional<FoundSession> found;
        if (session_->Step()) found = FoundSession{session_->Text(0), session_->Int(1)};
        session_->Reset();
        return found;
    }
    std::optional<std::string> FindToken(const TokenHash& hash, Kind kind, int64_t now) override {
        find_->BindBlob(1, hash.data(), hash.size()).Bind(2, static_cast<int64_t>(kind)).Bind(3, now);
        std::optional<std::string> player;
        if (find_->Step()) player = find_->Text(0);
        find_->Reset();
        return player;
    }
    bool RemoveToken(const TokenHash& hash) override {
        remove_->BindBlob(1, hash.data(), hash.size()).Run();
        // Refers to the delete just run, so no other statement may come between the two.
        return store_.Changes() > 0;
    }
    void RemoveExpired(int64_t now) override { expired_->Bind(1, now).Run(); }
    void Atomically(const std::function<void()>& body) override { store_.Transaction(body); }

private:
    Store& store_;
    std::unique_ptr<Statement> addPlayer_, addToken_, find_, remove_, expired_, session_;
};
}  // namespace

std::unique_ptr<AccountStore> MakeSqliteAccountStore(Store& store) {
    return std::make_unique<SqliteAccountStore>(store);
}

void AccountsModule::Open(ServiceContext& context) {
    if (!CryptoReady()) throw std::runtime_error("accounts: libsodium could not be initialised");
    store_ = MakeSqliteAccountStore(context.store);
    options_ = &context.options;
    log_ = &context.log;

    // An empty string means no valid session. Text without a token's shape is turned away before
    // any hashing or lookup.
    context.router.SetSessionCheck([this](std::string_view token) -> std::string {
        if (!LooksLikeToken(token)) return {};
        TokenHash hash = HashToken(token);
        // The raw hash bytes serve as the map key. The length is passed explicitly because a hash
        // may contain zero bytes.
        std::string key(reinterpret_cast<const char*>(hash.data()), hash.size());
        int64_t now = NowMs();
        // Sessions are never revoked before they expire, so a known one is answered from memory: every
        // request of a signed-in player asks.
        if (auto it = known_.find(key); it != known_.end()) {
            if (now < it->second.expiresAt) return it->second.player;
            known_.erase(it);
        }
        auto found = store_->FindSession(hash, now);
        if (!found) return {};
        // Emptying the map loses nothing but speed: a session dropped here is found in the store
        // at its next request and remembered again.
        if (known_.size() >= kKnownSessions) known_.clear();
        known_[key] = *found;
        return found->player;
    });

    context.router.Post("/auth/v1/anonymous", [this](Request&) {
        std::string player = RandomHex(16);
        Response r;
        // The player and both tokens are written as one unit, so a failure cannot leave a player
        // without tokens. The player goes first because the token rows refer to it.
        store_->Atomically([&] {
            store_->AddPlayer(player, NowMs());
            r = SignIn(player);
        });
        return r;
    });

    context.router.Post("/auth/v1/refresh", [this](Request& req) {
        Response refusal;
        auto body = JsonBody(req, &refusal);
        if (!body) return refusal;
        if (!body->is_object() || !body->contains("refreshToken") || !(*body)["refreshToken"].is_string())
            return Response::Error(400, "refreshToken must be a string");
        std::string token = (*body)["refreshToken"].get<std::string>();
        if (!LooksLikeToken(token)) return Response::Error(401, "refresh token invalid or expired");
        TokenHash hash = HashToken(token);
        // The refusal is the starting answer and is replaced only by a successful sign-in, so
        // unknown, expired and already spent tokens all get the same 401.
        Response r = Response::Error(401, "refresh token invalid or expired");
        store_->Atomically([&] {
            auto player = store_->FindToken(hash, AccountStore::Kind::Refresh, NowMs());
            // Only the call that actually deletes the token may sign in. As both happen in one
            // unit, a failure while adding the new pair also brings the old token back.
            if (player && store_->RemoveToken(hash)) r = SignIn(*player);
        });
        return r;
    });

    context.router.Get(
        "/auth/v1/me",
        [](Request& req) {
            return Response::MakeJson(200, Json{{"playerId", req.playerId}});
        },
        Access::WithSession);

    cleanup_ = std::make_unique<boost::asio::steady_timer>(context.io);
    ScheduleCleanup();
}

// Stores the hashes and returns the tokens themselves, so this response is the one place the
// client can get them. It opens no transaction of its own; callers wrap it in Atomically.
Response AccountsModule::SignIn(const std::string& playerId) {
    using namespace std::chrono;
    int64_t now = NowMs();
    std::string session = NewToken(), refresh = NewToken();
    // Lifetimes are converted to milliseconds to match NowMs: one hour adds 3,600,000. The
    // response's expiresIn is the option's own count, unconverted.
    auto sessionMs = duration_cast<milliseconds>(options_->sessionLifetime).count();
    auto refreshMs = duration_cast<milliseconds>(options_->refreshLifetime).count();
    store_->AddToken(HashToken(session), AccountStore::Kind::Session, playerId, now + sessionMs);
    store_->AddToken(HashToken(refresh), AccountStore::Kind::Refresh, playerId, now + refreshMs);
    return Response::MakeJson(200, Json{{"playerId", playerId},
                                        {"sessionToken", session},
                                        {"expiresIn", options_->sessionLifetime.count()},
                                        {"refreshToken", refresh}});
}

// Arms a single wait; the handler arms the next one after its delete has finished, so cleanups
// never overlap. A StoreError is logged and the cycle goes on, with another attempt ten minutes
// later.
void AccountsModule::ScheduleCleanup() {
    cleanup_->expires_after(std::chrono::minutes(10));
    cleanup_->async_wait([this](boost::system::error_code ec) {
        if (ec || stopped_) return;  // an expired wait still arrives after Stop: no re-arming
        try {
            store_->RemoveExpired(NowMs());
        } catch (const StoreError& e) {
            log_->Error("accounts: cleaning expired tokens failed: {}", e.what());
        }
        ScheduleCleanup();
    });
}

void AccountsModule::Stop() {
    // Set before cancelling, because cancel cannot recall a handler that is already queued with a
    // success code. The timer is null when Open never got as far as creating it.
    stopped_ = true;
    if (cleanup_) cleanup_->cancel();
}

}  // namespace services
