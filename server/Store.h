#pragma once
// The server's SQLite database (WAL, one file in the data folder), shared by the modules. Each module
// owns its tables and reaches them only through its own small storage interface, so that state can
// move to a shared database without touching the HTTP side. Values always travel as bound
// parameters, never inside the SQL text. Used from the event loop thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace services {

// A failed statement: the message names the SQL's first words and SQLite's reason.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Statement {
public:
    // Prepared at once: SQL that does not compile throws StoreError here.
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, as in SQLite. Each Bind returns *this so calls chain. On a statement
    // from Store::Prepare the first of these calls (or Step) prepares it, and may throw.
    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, double value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, const void* data, size_t size);
    Statement& BindNull(int index);

    // Runs to the next row: true while a row is there, false when done. Throws StoreError.
    bool Step();
    // Runs a statement that returns no rows, then resets it for the next use.
    void Run();
    void Reset();

    int64_t Int(int column) const;
    double Double(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    friend class Store;
    struct Deferred {};
    Statement(sqlite3* db, std::string_view sql, Deferred);
    sqlite3_stmt* Prepared();

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string what_;
    std::string sql_;  // a deferred statement's text, until it is prepared
};

class Store {
public:
    // Opens (creating) the database file, WAL mode, foreign keys on. ":memory:" for a throwaway one.
    // Throws StoreError when the file cannot be opened or is not a database.
    explicit Store(const std::string& path);
    // Pages the write-ahead log grows to before they are folded into the database file.
    static constexpr int kCheckpointPages = 256;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    void Exec(std::string_view sql);  // one or more statements without parameters
    // A module's tables and indexes: "CREATE ... IF NOT EXISTS" statements. Run at once, unless a
    // server's start is collecting them (CollectSchema) to apply them together.
    void Schema(std::string_view sql);
    // A server's start: collects what its modules' Schema calls ask, then ApplySchema runs it all in
    // one transaction and marks the file with the schema's fingerprint (SQLite's user_version). A
    // store that already bears the mark of exactly this schema holds every table and index in it,
    // so the next start skips the statements; any change to a module's schema text (a newer or an
    // older server) changes the mark, and the statements run again.
    void CollectSchema();
    void ApplySchema();
    // A statement prepared at its first use, on the thread that uses it: a server's start pays only
    // for the statements its requests need, and not on the thread that starts it.
    std::unique_ptr<Statement> Prepare(std::string_view sql);
    sqlite3* handle() const { return db_; }
    int64_t Changes() const;  // rows changed by the last statement
    const std::string& path() const { return path_; }

    // Runs `body` inside one transaction, rolled back when it throws.
    template <class F>
    void Transaction(F&& body) {
        Exec("BEGIN IMMEDIATE");
        try {
            body();
        } catch (...) {
            Exec("ROLLBACK");
            throw;
        }
        Exec("COMMIT");
    }

private:
    sqlite3* db_ = nullptr;
    std::string path_;
    bool collecting_ = false;
    std::string schema_;
};

}  // namespace services
