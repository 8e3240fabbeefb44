#include "engine/Preferences.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <variant>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/EngineContext.h"
#include "engine/Text.h"
#include "engine/web/PercentEncoding.h"

namespace engine {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

enum class Kind { Int = 0, Float = 1, Text = 2 };

// One stored value as SQLite holds it. The column is untyped, so a file edited by hand may hold any
// SQL type under any kind; the getters check both before they trust it.
struct Value {
    Kind kind = Kind::Int;
    std::variant<std::monostate, int64_t, double, std::string> data;
};

std::atomic<int> gBusyTimeoutMs{2000};
// Pages of write-ahead log a close lets stand before it folds them into the store (see
// TryOpenReadWrite). Each open reads the whole log back, and a run adds a few pages: a small mark
// keeps that read short and folds every few runs.
constexpr int kFoldPages = 16;

// What an SQLite failure means for the store. Only a file SQLite itself calls not a database or
// corrupt is damage; busy, read-only, full and the rest are conditions of the moment, and the file
// stays where it is.
enum class Trouble { None, Damaged, Busy, ReadOnly, Full, Other };

// `systemErrno`: what the operating system said, when SQLite reports an I/O error (a full disk often
// shows up as a failed write of the shared-memory file rather than as SQLITE_FULL).
Trouble TroubleOf(int rc, int systemErrno = 0) {
    if ((rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_CANTOPEN) {
        if (systemErrno == ENOSPC || systemErrno == EDQUOT) return Trouble::Full;
        if (systemErrno == EROFS || systemErrno == EACCES || systemErrno == EPERM) return Trouble::ReadOnly;
    }
    switch (rc & 0xff) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return Trouble::None;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return Trouble::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Trouble::Busy;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return Trouble::ReadOnly;
        case SQLITE_FULL:
            return Trouble::Full;
        default:
            return Trouble::Other;
    }
}

const char* Describe(Trouble t) {
    switch (t) {
        case Trouble::Busy:
            return "another game holds it";
        case Trouble::Full:
            return "the disk is full";
        case Trouble::ReadOnly:
            return "it is read-only";
        case Trouble::Damaged:
            return "it is damaged";
        default:
            return "it can't be written";
    }
}

// A file name as an SQLite URI path: everything but plain letters, digits and "/-._~" escaped.
std::string UriPath(const std::string& path) {
    return PercentEncode(fs::absolute(path).string(), "/");
}

// One open store. Statements are prepared once per connection and reset after each use; keys and
// values only ever travel as bound parameters.
//
// Values that the file can't take (it is read-only, the disk is full, another game holds the lock)
// are kept in `pending_` and read from there for the rest of the run. With a writable connection,
// the next write that succeeds, Save and Close write them to the file as well.
class Store {
public:
    ~Store() { Close(); }

    void EnsureOpen(const std::string& path) {
        if (mode_ != Mode::Closed && path == path_) return;
        Close();
        path_ = path;
        Open();
    }

    void Close() {
        if (mode_ == Mode::ReadWrite) {
            WritePending();
            if (!pending_.empty())
                Debug::LogWarning(
                    Format("Preferences: {0} changed values could not be written to {1} and are lost",
                           pending_.size(), path_));
        }
        if (mode_ == Mode::ReadWrite && db_) {
            // A new process cannot tell which of the log's pages an earlier one folded already, so a
            // log only ever folded in passing would grow from run to run: past the mark, fold it all
            // and empty it.
            std::error_code ec;
            auto log = fs::file_size(path_ + "-wal", ec);
            if (!ec && log >= static_cast<uintmax_t>(kFoldPages) * 4096)
                sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        }
        CloseConnection();
        pending_.clear();
        mode_ = Mode::Closed;
        writeTrouble_ = Trouble::None;
        retryAt_ = {};
    }

    void SetBusyTimeout(int ms) {
        if (db_) sqlite3_busy_timeout(db_, ms);
    }

    // After Close, the next use opens the file again even at the same path.
    void Forget() { path_.clear(); }

    void Write(const std::string& key, Value value) {
        if (mode_ == Mode::ReadWrite && Clock::now() >= retryAt_) {
            int rc = Upsert(key, value);
            if (rc == SQLITE_DONE) {
                pending_.erase(key);
                if (!pending_.empty()) WritePending();
                return;
            }
            WriteFailed(rc, key);
        }
        pending_[key] = std::move(value);
    }

    void Remove(const std::string& key) {
        if (mode_ == Mode::ReadWrite && Clock::now() >= retryAt_) {
            int rc = Delete(key);
            if (rc == SQLITE_DONE) {
                pending_.erase(key);
                if (!pending_.empty()) WritePending();
                return;
            }
            WriteFailed(rc, key);
        }
        pending_[key] = std::nullopt;
    }

    // The value under `key`, whatever its kind; empty when there is none.
    std::optional<Value> Read(const std::string& key) {
        if (auto it = pending_.find(key); it != pending_.end()) return it->second;
        if (!select_) return std::nullopt;
        sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        std::optional<Value> out;
        int rc = sqlite3_step(select_);
        if (rc == SQLITE_ROW) {
            Value v;
            v.kind = static_cast<Kind>(sqlite3_column_int(select_, 0));
            switch (sqlite3_column_type(select_, 1)) {
                case SQLITE_INTEGER:
                    v.data = static_cast<int64_t>(sqlite3_column_int64(select_, 1));
                    break;
                case SQLITE_FLOAT:
                    v.data = sqlite3_column_double(select_, 1);
                    break;
                case SQLITE_TEXT:
                case SQLITE_BLOB: {
                    auto* text = static_cast<const char*>(sqlite3_column_blob(select_, 1));
                    v.data =
                        std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(select_, 1)));
                    break;
                }
                default:
                    break;
            }
            out = std::move(v);
        } else if (rc != SQLITE_DONE) {
            Debug::LogError(Format("Preferences: could not read \"{0}\" ({1})", key, sqlite3_errmsg(db_)));
        }
        sqlite3_reset(select_);
        sqlite3_clear_bindings(select_);
        return out;
    }

    void Save() {
        if (mode_ != Mode::ReadWrite) return;
        WritePending();
        // Folded into the file and the log emptied: the file alone then holds every value.
        if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) !=
                SQLITE_OK &&
            TroubleOf(sqlite3_errcode(db_)) != Trouble::Busy)
            Debug::LogWarning(Format("Preferences: could not flush the store ({0})", sqlite3_errmsg(db_)));
    }

private:
    enum class Mode { Closed, ReadWrite, ReadOnly, Memory };

    void Open() {
        std::string why;
        int rc = OpenReadWrite(why);
        if (rc == SQLITE_OK) {
            mode_ = Mode::ReadWrite;
            return;
        }
        Trouble trouble = TroubleOf(rc, db_ ? sqlite3_system_errno(db_) : 0);
        CloseConnection();
        if (trouble == Trouble::Damaged) {
            std::string aside = MoveAside(path_);
            if (aside.empty()) {
                Debug::LogError(
                    Format("Preferences: the store {0} could not be read ({1}) nor moved aside", path_, why));
                InMemory(why);
                return;
            }
            Debug::LogError(
                Format("Preferences: the store {0} could not be read ({1}); moved it to {2} and started a "
                       "fresh store",
                       path_, why, aside));
            rc = OpenReadWrite(why);
            if (rc == SQLITE_OK) {
                mode_ = Mode::ReadWrite;
                return;
            }
            CloseConnection();
            InMemory(why);
            return;
        }

        // Healthy but not writable now: read what it holds and keep changes for this run.
        std::error_code ec;
        if (fs::is_regular_file(path_, ec) && OpenReadOnly(trouble != Trouble::Busy)) {
            mode_ = Mode::ReadOnly;
            Debug::LogWarning(
                Format("Preferences: the store {0} can't take changes now ({1}: {2}); its values are "
                       "read, and changes are kept for this run only",
                       path_, Describe(trouble), why));
            return;
        }
        CloseConnection();
        InMemory(why);
    }

    void InMemory(const std::string& why) {
        mode_ = Mode::Memory;
        Debug::LogError(
            Format("Preferences: could not open the store {0} ({1}); values are kept for this run only",
                   path_, why));
    }

    // The file opened for reading and writing, made a store if new, and checked. Returns SQLITE_OK or
    // the code of the step that failed, with `why` set. Busy steps are retried until the busy timeout
    // has passed: some of SQLite's own waits (a journal mode change, recovery) don't use the handler.
    int OpenReadWrite(std::string& why) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(gBusyTimeoutMs.load());
        for (;;) {
            int rc = TryOpenReadWrite(why);
            if (rc == SQLITE_OK || TroubleOf(rc) != Trouble::Busy || Clock::now() >= deadline) return rc;
            CloseConnection();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    int TryOpenReadWrite(std::string& why) {
        int rc = sqlite3_open_v2(path_.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            return db_ ? sqlite3_extended_errcode(db_) : rc;
        }
        sqlite3_extended_result_codes(db_, 1);
        if (sqlite3_db_readonly(db_, "main") == 1) {
            why = "the file is read-only";
            return SQLITE_READONLY;
        }
        sqlite3_busy_timeout(db_, gBusyTimeoutMs.load());
        // SQLite reads a file lazily: these are the first statements that look inside it, so a file
        // that isn't a store (or is damaged) shows up here and not in the middle of the game.
        std::string mode;
        if (int rc2 = Query("PRAGMA journal_mode=WAL", mode, why); rc2 != SQLITE_OK) return rc2;
        // Another game switching a fresh file to WAL at this moment leaves it as it was: wait for it.
        if (mode != "wal") {
            why = "the store is being set up by another process";
            return SQLITE_BUSY;
        }
        if (int rc2 = Exec("PRAGMA synchronous=FULL", why); rc2 != SQLITE_OK) return rc2;
        // Every commit is on disk in the log already (FULL), and the next open reads the log back.
        // Folding it into the file at every close, then starting a fresh log (with a flush of the
        // folder) at the next run's first write, cost each run four more disk flushes on the main
        // thread, one of them in the middle of the game. The log is folded as it reaches kFoldPages,
        // and by a close past that.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (int rc2 = Exec(("PRAGMA wal_autocheckpoint=" + std::to_string(kFoldPages)).c_str(), why);
            rc2 != SQLITE_OK)
            return rc2;
        if (int rc2 = Exec(
                "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                "value) WITHOUT ROWID",
                why);
            rc2 != SQLITE_OK)
            return rc2;
        if (int rc2 = QuickCheck(why); rc2 != SQLITE_OK) return rc2;
        return PrepareStatements(why);
    }

    // A read-only connection: the values as they are, no change to the file. When even reading the
    // usual way fails (SQLite needs to write its shared-memory file beside the store, and a full disk
    // or a read-only folder won't let it), the file is read as immutable; that is safe only when no
    // other process writes it, so not when it is busy.
    bool OpenReadOnly(bool mayReadImmutable) {
        std::string why;
        auto attempt = [&](const std::string& name, int flags) {
            CloseConnection();
            if (sqlite3_open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK)
                return false;
            sqlite3_busy_timeout(db_, gBusyTimeoutMs.load());
            std::string ignored;
            return Query("SELECT count(*) FROM prefs", ignored, why) == SQLITE_OK &&
                   PrepareStatements(why) == SQLITE_OK;
        };
        if (attempt(path_, SQLITE_OPEN_READONLY)) return true;
        if (mayReadImmutable &&
            attempt("file:" + UriPath(path_) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI))
            return true;
        CloseConnection();
        return false;
    }

    int PrepareStatements(std::string& why) {
        int rc = SQLITE_OK;
        if (sqlite3_db_readonly(db_, "main") != 1) {
            rc = Prepare(
                "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                &upsert_, why);
            if (rc == SQLITE_OK) rc = Prepare("DELETE FROM prefs WHERE key = ?1", &remove_, why);
        }
        if (rc == SQLITE_OK) rc = Prepare("SELECT kind, value FROM prefs WHERE key = ?1", &select_, why);
        return rc;
    }

    void CloseConnection() {
        for (auto* s : {&upsert_, &select_, &remove_}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    int Upsert(const std::string& key, const Value& value) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(upsert_, 2, static_cast<int>(value.kind));
        if (auto* i = std::get_if<int64_t>(&value.data)) {
            sqlite3_bind_int64(upsert_, 3, *i);
        } else if (auto* d = std::get_if<double>(&value.data)) {
            sqlite3_bind_double(upsert_, 3, *d);
        } else if (auto* s = std::get_if<std::string>(&value.data)) {
            sqlite3_bind_text(upsert_, 3, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(upsert_, 3);
        }
        int rc = sqlite3_step(upsert_);
        if (rc != SQLITE_DONE) rc = sqlite3_extended_errcode(db_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        return rc;
    }

    int Delete(const std::string& key) {
        sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        int rc = sqlite3_step(remove_);
        if (rc != SQLITE_DONE) rc = sqlite3_extended_errcode(db_);
        sqlite3_reset(remove_);
        sqlite3_clear_bindings(remove_);
        return rc;
    }

    // Writes what the file could not take before, in one transaction; on success the file and the
    // memory agree again.
    void WritePending() {
        if (pending_.empty() || mode_ != Mode::ReadWrite) return;
        std::string why;
        int rc = Exec("BEGIN IMMEDIATE", why);
        for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) {
            rc = it->second ? Upsert(it->first, *it->second) : Delete(it->first);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        if (rc == SQLITE_OK) rc = Exec("COMMIT", why);
        if (rc != SQLITE_OK) {
            Exec("ROLLBACK", why);
            retryAt_ = Clock::now() + kRetryPause;
            return;
        }
        Debug::Log(Format("Preferences: the store {0} takes changes again; {1} kept values written", path_,
                          pending_.size()));
        pending_.clear();
        writeTrouble_ = Trouble::None;
    }

    // A write the file refused: the value stays in memory. Said once until the file takes writes
    // again; meanwhile further writes go to memory without trying for a while, so a store locked by
    // another game doesn't cost a busy wait on every set.
    void WriteFailed(int rc, const std::string& key) {
        Trouble trouble = TroubleOf(rc, sqlite3_system_errno(db_));
        retryAt_ = Clock::now() + kRetryPause;
        if (writeTrouble_ != Trouble::None) return;
        writeTrouble_ = trouble == Trouble::None ? Trouble::Other : trouble;
        Debug::LogWarning(
            Format("Preferences: could not write \"{0}\" to the store {1} ({2}: {3}); changes are kept in "
                   "memory until it takes them",
                   key, path_, Describe(writeTrouble_), sqlite3_errmsg(db_)));
    }

    int Exec(const char* sql, std::string& why) {
        char* err = nullptr;
        int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
        if (rc == SQLITE_OK) return rc;
        rc = sqlite3_extended_errcode(db_);
        why = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        return rc;
    }

    // Runs a statement and keeps the first column of its first row as text.
    int Query(const char* sql, std::string& first, std::string& why) {
        sqlite3_stmt* stmt = nullptr;
        int rc = Prepare(sql, &stmt, why, false);
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            first = text ? text : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        } else {
            rc = sqlite3_extended_errcode(db_);
            why = sqlite3_errmsg(db_);
        }
        sqlite3_finalize(stmt);
        return rc;
    }

    int Prepare(const char* sql, sqlite3_stmt** stmt, std::string& why, bool persistent = true) {
        if (sqlite3_prepare_v3(db_, sql, -1, persistent ? SQLITE_PREPARE_PERSISTENT : 0, stmt, nullptr) ==
            SQLITE_OK)
            return SQLITE_OK;
        why = sqlite3_errmsg(db_);
        return sqlite3_extended_errcode(db_);
    }

    // SQLITE_OK when SQLite finds the file sound; SQLITE_CORRUPT when its check reports problems;
    // the failing step's code when the check could not run (busy, full, ...: not damage).
    int QuickCheck(std::string& why) {
        sqlite3_stmt* check = nullptr;
        if (int rc = Prepare("PRAGMA quick_check(3)", &check, why, false); rc != SQLITE_OK) return rc;
        std::string report;
        int rc;
        while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            std::string row = text ? text : "";
            for (char& ch : row)
                if (ch == '\n') ch = ' ';
            if (!report.empty()) report += "; ";
            report += row;
        }
        if (rc != SQLITE_DONE) {
            rc = sqlite3_extended_errcode(db_);
            why = sqlite3_errmsg(db_);
            sqlite3_finalize(check);
            return rc;
        }
        sqlite3_finalize(check);
        if (report == "ok") return SQLITE_OK;
        why = "damaged: " + report;
        return SQLITE_CORRUPT;
    }

    // Renames the file (and its journal files) with a suffix that names the moment; returns the new
    // name of the store file, empty when it could not be moved.
    static std::string MoveAside(const std::string& path) {
        std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm tm{};
        localtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        std::error_code ec;
        std::string aside;
        for (int n = 0; n < 100; ++n) {
            std::string candidate = path + ".corrupt-" + stamp;
            if (n) candidate += fmt::format("-{}", n);
            if (!fs::exists(candidate, ec)) {
                aside = candidate;
                break;
            }
        }
        if (aside.empty()) return {};
        fs::rename(path, aside, ec);
        if (ec) return {};
        // The journal files belong to the damaged store: keep them beside it, out of the fresh one's way.
        for (const char* side : {"-wal", "-shm"}) {
            std::error_code ignored;
            if (fs::exists(path + side, ignored)) fs::rename(path + side, aside + side, ignored);
        }
        return aside;
    }

    static constexpr auto kRetryPause = std::chrono::seconds(2);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    std::string path_;
    Mode mode_ = Mode::Closed;
    std::map<std::string, std::optional<Value>> pending_;  // an empty value: deleted
    Trouble writeTrouble_ = Trouble::None;
    Clock::time_point retryAt_{};
};

// Never destroyed: the store's teardown takes it, whenever in the program's exit that comes.
std::mutex& Lock() {
    static auto* m = new std::mutex;
    return *m;
}

// Part of the engine context: a reset closes the store (under the lock, like any other close).
struct PreferencesState {
    Store store;
    ~PreferencesState() {
        std::lock_guard lock(Lock());
        store.Close();
    }
};
Store& TheStore() {
    return EngineContext::State<PreferencesState>().store;
}

Store& OpenStore() {
    TheStore().EnsureOpen(Preferences::FilePath());
    return TheStore();
}

const char* KindName(Kind k) {
    switch (k) {
        case Kind::Int:
            return "a 32-bit int";
        case Kind::Float:
            return "a 32-bit float";
        case Kind::Text:
            return "a text";
    }
    return "?";
}

std::string Shown(const Value& v) {
    if (auto* i = std::get_if<int64_t>(&v.data)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v.data)) return TextOf(*d);
    if (auto* s = std::get_if<std::string>(&v.data)) return "'" + Debug::Shorten(*s) + "'";
    return "nothing";
}

// A stored value that isn't what the getter wants (another kind, another SQL type, out of range):
// the caller's default is used, and one line says what was found.
void Unusable(const std::string& key, const Value& found, Kind wanted, const std::string& used) {
    Debug::LogWarning(Format("Preferences: \"{0}\" holds {1}, not {2}; using {3}", Debug::Shorten(key),
                             Shown(found), KindName(wanted), used));
}

}  // namespace

std::string Preferences::FilePath() {
    return (fs::path(Application::persistentDataPath()) / "preferences.db").string();
}

void Preferences::SetBusyTimeout(int milliseconds) {
    std::lock_guard lock(Lock());
    gBusyTimeoutMs = milliseconds < 0 ? 0 : milliseconds;
    TheStore().SetBusyTimeout(gBusyTimeoutMs);
}

void Preferences::SetInt(const std::string& key, int value) {
    std::lock_guard lock(Lock());
    OpenStore().Write(key, {Kind::Int, static_cast<int64_t>(value)});
}

void Preferences::SetFloat(const std::string& key, float value) {
    std::lock_guard lock(Lock());
    // A float widened to a double is exact, and so is the way back.
    OpenStore().Write(key, {Kind::Float, static_cast<double>(value)});
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    std::lock_guard lock(Lock());
    OpenStore().Write(key, {Kind::Text, value});
}

int Preferences::GetInt(const std::string& key, int defaultValue) {
    std::lock_guard lock(Lock());
    auto found = OpenStore().Read(key);
    if (!found) return defaultValue;
    auto* i = std::get_if<int64_t>(&found->data);
    if (found->kind == Kind::Int && i && *i >= std::numeric_limits<int>::min() &&
        *i <= std::numeric_limits<int>::max())
        return static_cast<int>(*i);
    Unusable(key, *found, Kind::Int, std::to_string(defaultValue));
    return defaultValue;
}

float Preferences::GetFloat(const std::string& key, float defaultValue) {
    std::lock_guard lock(Lock());
    auto found = OpenStore().Read(key);
    if (!found) return defaultValue;
    std::optional<double> d;
    if (auto* x = std::get_if<double>(&found->data)) d = *x;
    if (auto* x = std::get_if<int64_t>(&found->data))
        d = static_cast<double>(*x);  // SQLite may store 2.0 as 2
    // An infinity was stored as one; only a finite value beyond a float's range is out of range.
    if (found->kind == Kind::Float && d &&
        !(std::isfinite(*d) && std::fabs(*d) > std::numeric_limits<float>::max()))
        return static_cast<float>(*d);
    Unusable(key, *found, Kind::Float, TextOf(defaultValue));
    return defaultValue;
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) {
    std::lock_guard lock(Lock());
    auto found = OpenStore().Read(key);
    if (!found) return defaultValue;
    if (auto* s = std::get_if<std::string>(&found->data); s && found->kind == Kind::Text) return *s;
    Unusable(key, *found, Kind::Text, "'" + Debug::Shorten(defaultValue) + "'");
    return defaultValue;
}

bool Preferences::HasKey(const std::string& key) {
    std::lock_guard lock(Lock());
    return OpenStore().Read(key).has_value();
}

void Preferences::DeleteKey(const std::string& key) {
    std::lock_guard lock(Lock());
    OpenStore().Remove(key);
}

void Preferences::Save() {
    std::lock_guard lock(Lock());
    OpenStore().Save();
}

void Preferences::Close() {
    std::lock_guard lock(Lock());
    TheStore().Close();
    TheStore().Forget();
}

}  // namespace engine
