#include "engine/Preferences.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Text.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

enum class Kind { Int = 0, Float = 1, Text = 2 };

// One open store. Statements are prepared once per connection and reset after each use; keys and
// values only ever travel as bound parameters.
class Store {
public:
    ~Store() { Close(); }

    // Opens the store at `path` when it isn't open there already. On failure to read an existing file
    // the file is moved aside and a fresh one made; when even that fails the values live in memory for
    // this run, so the game keeps going.
    void EnsureOpen(const std::string& path) {
        if ((db_ || failed_) && path == path_) return;
        Close();
        path_ = path;
        failed_ = false;
        std::string why;
        if (TryOpen(path, why)) return;
        Close();
        std::error_code ec;
        if (fs::exists(path, ec)) {
            std::string aside = MoveAside(path);
            if (!aside.empty()) {
                Debug::LogError(
                    Format("Preferences: the store {0} could not be read ({1}); moved it to {2} and "
                           "started a fresh store",
                           path, why, aside));
                if (TryOpen(path, why)) return;
                Close();
            } else {
                Debug::LogError(
                    Format("Preferences: the store {0} could not be read ({1}) nor moved aside", path, why));
            }
        }
        Debug::LogError(Format(
            "Preferences: could not open the store {0} ({1}); values are kept for this run only", path, why));
        if (!TryOpen(":memory:", why)) {
            Close();
            failed_ = true;  // said once; every call after this is a quiet no-op
            Debug::LogError(Format("Preferences: no store at all ({0}); values are not kept", why));
        }
    }

    void Close() {
        for (auto* s : {&upsert_, &select_, &remove_}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    // After Close, the next use opens the file again even at the same path.
    void Forget() {
        path_.clear();
        failed_ = false;
    }

    template <class Bind>
    void Upsert(const std::string& key, Kind kind, Bind bindValue) {
        if (!db_) return;
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(upsert_, 2, static_cast<int>(kind));
        bindValue(upsert_, 3);
        int rc = sqlite3_step(upsert_);
        if (rc != SQLITE_DONE) Report("write", key);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
    }

    // Runs `read` on the row of `key` when it exists with that kind (any kind when `kind` is null).
    template <class Read>
    bool Select(const std::string& key, const Kind* kind, Read read) {
        if (!db_) return false;
        sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        bool found = false;
        int rc = sqlite3_step(select_);
        if (rc == SQLITE_ROW) {
            if (!kind || sqlite3_column_int(select_, 0) == static_cast<int>(*kind)) {
                read(select_, 1);
                found = true;
            }
        } else if (rc != SQLITE_DONE) {
            Report("read", key);
        }
        sqlite3_reset(select_);
        sqlite3_clear_bindings(select_);
        return found;
    }

    void Remove(const std::string& key) {
        if (!db_) return;
        sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(remove_) != SQLITE_DONE) Report("delete", key);
        sqlite3_reset(remove_);
        sqlite3_clear_bindings(remove_);
    }

    void Checkpoint() {
        if (db_ &&
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr) != SQLITE_OK)
            Debug::LogWarning(Format("Preferences: could not flush the store ({0})", sqlite3_errmsg(db_)));
    }

private:
    bool Exec(const char* sql, std::string& why) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
        why = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        return false;
    }

    bool Prepare(const char* sql, sqlite3_stmt** stmt, std::string& why) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK)
            return true;
        why = sqlite3_errmsg(db_);
        return false;
    }

    bool TryOpen(const std::string& path, std::string& why) {
        int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            return false;
        }
        if (sqlite3_db_readonly(db_, "main") == 1) {
            why = "the file is read-only";
            return false;
        }
        sqlite3_busy_timeout(db_, 2000);
        // SQLite reads a file lazily: these are the first statements that look inside it, so a file
        // that isn't a store (or is damaged) shows up here and not in the middle of the game.
        if (!Exec("PRAGMA journal_mode=WAL", why) || !Exec("PRAGMA synchronous=FULL", why)) return false;
        if (!Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                  "value) "
                  "WITHOUT ROWID",
                  why))
            return false;
        if (!QuickCheck(why)) return false;
        return Prepare(
                   "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                   &upsert_, why) &&
               Prepare("SELECT kind, value FROM prefs WHERE key = ?1", &select_, why) &&
               Prepare("DELETE FROM prefs WHERE key = ?1", &remove_, why);
    }

    bool QuickCheck(std::string& why) {
        sqlite3_stmt* check = nullptr;
        if (!Prepare("PRAGMA quick_check(3)", &check, why)) return false;
        std::string report;
        int rc;
        while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            std::string row = text ? text : "";
            for (char& ch : row)
                if (ch == '\n') ch = ' ';
            report += (report.empty() ? "" : "; ") + row;
        }
        if (rc != SQLITE_DONE) report = sqlite3_errmsg(db_);
        sqlite3_finalize(check);
        if (report == "ok") return true;
        why = "damaged: " + report;
        return false;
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
            std::string candidate = path + ".corrupt-" + stamp + (n ? "-" + std::to_string(n) : "");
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

    void Report(const char* what, const std::string& key) {
        Debug::LogError(Format("Preferences: could not {0} \"{1}\" ({2})", what, key, sqlite3_errmsg(db_)));
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    std::string path_;
    bool failed_ = false;
};

std::mutex& Lock() {
    static std::mutex m;
    return m;
}

Store& TheStore() {
    static Store store;
    return store;
}

Store& OpenStore() {
    TheStore().EnsureOpen(Preferences::FilePath());
    return TheStore();
}

}  // namespace

std::string Preferences::FilePath() {
    return (fs::path(Application::persistentDataPath()) / "preferences.db").string();
}

void Preferences::SetInt(const std::string& key, int value) {
    std::lock_guard lock(Lock());
    OpenStore().Upsert(key, Kind::Int, [&](sqlite3_stmt* s, int i) { sqlite3_bind_int(s, i, value); });
}

void Preferences::SetFloat(const std::string& key, float value) {
    std::lock_guard lock(Lock());
    // A float widened to a double is exact, and so is the way back.
    OpenStore().Upsert(key, Kind::Float, [&](sqlite3_stmt* s, int i) { sqlite3_bind_double(s, i, value); });
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    std::lock_guard lock(Lock());
    OpenStore().Upsert(key, Kind::Text, [&](sqlite3_stmt* s, int i) {
        sqlite3_bind_text(s, i, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

int Preferences::GetInt(const std::string& key, int defaultValue) {
    std::lock_guard lock(Lock());
    int out = defaultValue;
    Kind kind = Kind::Int;
    OpenStore().Select(key, &kind, [&](sqlite3_stmt* s, int i) { out = sqlite3_column_int(s, i); });
    return out;
}

float Preferences::GetFloat(const std::string& key, float defaultValue) {
    std::lock_guard lock(Lock());
    float out = defaultValue;
    Kind kind = Kind::Float;
    OpenStore().Select(
        key, &kind, [&](sqlite3_stmt* s, int i) { out = static_cast<float>(sqlite3_column_double(s, i)); });
    return out;
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) {
    std::lock_guard lock(Lock());
    std::string out = defaultValue;
    Kind kind = Kind::Text;
    OpenStore().Select(key, &kind, [&](sqlite3_stmt* s, int i) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        out.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, i)));
    });
    return out;
}

bool Preferences::HasKey(const std::string& key) {
    std::lock_guard lock(Lock());
    return OpenStore().Select(key, nullptr, [](sqlite3_stmt*, int) {});
}

void Preferences::DeleteKey(const std::string& key) {
    std::lock_guard lock(Lock());
    OpenStore().Remove(key);
}

void Preferences::Save() {
    std::lock_guard lock(Lock());
    OpenStore().Checkpoint();
}

void Preferences::Close() {
    std::lock_guard lock(Lock());
    TheStore().Close();
    TheStore().Forget();
}

}  // namespace engine
