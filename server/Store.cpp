#include "server/Store.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <filesystem>

namespace services {

namespace {
std::string Head(std::string_view sql) {
    std::string s(sql.substr(0, 40));
    for (char& c : s)
        if (c == '\n') c = ' ';
    return s;
}
}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db), what_(Head(sql)), sql_(sql) {
    Prepared();
}

Statement::Statement(sqlite3* db, std::string_view sql, Deferred) : db_(db), what_(Head(sql)), sql_(sql) {}

sqlite3_stmt* Statement::Prepared() {
    if (stmt_) return stmt_;
    if (sqlite3_prepare_v2(db_, sql_.data(), static_cast<int>(sql_.size()), &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw StoreError(fmt::format("store: cannot prepare \"{}\": {}", what_, sqlite3_errmsg(db_)));
    }
    sql_ = std::string();
    return stmt_;
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::Bind(int index, int64_t value) {
    sqlite3_bind_int64(Prepared(), index, value);
    return *this;
}
Statement& Statement::Bind(int index, double value) {
    sqlite3_bind_double(Prepared(), index, value);
    return *this;
}
Statement& Statement::Bind(int index, std::string_view text) {
    sqlite3_bind_text(Prepared(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}
Statement& Statement::BindBlob(int index, const void* data, size_t size) {
    sqlite3_bind_blob(Prepared(), index, data, static_cast<int>(size), SQLITE_TRANSIENT);
    return *this;
}
Statement& Statement::BindNull(int index) {
    sqlite3_bind_null(Prepared(), index);
    return *this;
}

bool Statement::Step() {
    int rc = sqlite3_step(Prepared());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    std::string why = sqlite3_errmsg(db_);
    sqlite3_reset(stmt_);
    throw StoreError(fmt::format("store: \"{}\" failed: {}", what_, why));
}

void Statement::Run() {
    try {
        while (Step()) {
        }
    } catch (...) {
        Reset();
        throw;
    }
    Reset();
}

void Statement::Reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(stmt_, column);
}
double Statement::Double(int column) const {
    return sqlite3_column_double(stmt_, column);
}
std::string Statement::Text(int column) const {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}
bool Statement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Store::Store(const std::string& path) : path_(path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError(fmt::format("store: cannot open {}: {}", path, why));
    }
    sqlite3_busy_timeout(db_, 2000);
    try {
        // FULL: an answered request is on disk. Reading the mode also proves the file is a database before
        // any module touches it.
        Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
        // The log is not folded into the database at every close: each commit is already on disk in
        // it (FULL), and the next open reads it back. Folding it at each close, then starting a fresh
        // log at the next run's first commit, cost a game's embedded server four more disk flushes on
        // every start and quit. A close folds it (and empties the file) only once it has grown to
        // kCheckpointPages; a long run folds it as it reaches that size.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Exec(fmt::format("PRAGMA wal_autocheckpoint={}; PRAGMA journal_size_limit={};", kCheckpointPages,
                         2 * kCheckpointPages * 4096));
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

Store::~Store() {
    // A new process cannot tell which of the log's pages an earlier one folded already, so a log that
    // was only ever folded in passing would keep growing from run to run: past the mark, fold it all
    // and empty it.
    std::error_code ec;
    auto log = std::filesystem::file_size(path_ + "-wal", ec);
    if (!ec && log >= static_cast<uintmax_t>(kCheckpointPages) * 4096)
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_close(db_);
}

void Store::Exec(std::string_view sql) {
    std::string s(sql);
    char* err = nullptr;
    if (sqlite3_exec(db_, s.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string why = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        throw StoreError(fmt::format("store: \"{}\" failed: {}", Head(sql), why));
    }
}

void Store::Schema(std::string_view sql) {
    if (!collecting_) return Exec(sql);
    schema_ += sql;
    // Each module's text ends in its own statement even when its last one has no ";".
    schema_ += ";\n";
}

void Store::CollectSchema() {
    collecting_ = true;
    schema_.clear();
}

void Store::ApplySchema() {
    collecting_ = false;
    std::string schema = std::move(schema_);
    schema_.clear();
    // FNV-1a over the statements, as a positive 31-bit number: 0 is what every file starts with.
    uint32_t h = 2166136261u;
    for (unsigned char c : schema) h = (h ^ c) * 16777619u;
    const int64_t mark = static_cast<int64_t>(h & 0x7fffffffu) | 1;
    {
        Statement version(db_, "PRAGMA user_version");
        if (version.Step() && version.Int(0) == mark) return;
    }
    Transaction([&] {
        Exec(schema);
        Exec(fmt::format("PRAGMA user_version={}", mark));
    });
}

int64_t Store::Changes() const {
    return sqlite3_changes64(db_);
}

std::unique_ptr<Statement> Store::Prepare(std::string_view sql) {
    return std::unique_ptr<Statement>(new Statement(db_, sql, Statement::Deferred{}));
}

}  // namespace services
