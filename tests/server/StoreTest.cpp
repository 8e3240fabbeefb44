// The services' store: what a commit wrote is there for the next opener, whether the store was closed
// or its process killed, and the write-ahead log it keeps between runs stays small; the schema a
// server's start applies, and statements that compile when first used.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "server/Store.h"

namespace services {
namespace {

namespace fs = std::filesystem;

class StoreFile : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("tallowen-store-test-" + std::to_string(getpid()));
    std::string path = (dir / "services.db").string();

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        Store(path).Exec("CREATE TABLE t (n INTEGER, filler BLOB)");
    }
    void TearDown() override { fs::remove_all(dir); }

    static void Insert(Store& s, int64_t n) {
        Statement(s.handle(), "INSERT INTO t VALUES (?1, zeroblob(40000))").Bind(1, n).Run();  // ten pages
    }
    int64_t Count() {
        Store s(path);
        Statement q(s.handle(), "SELECT count(*), coalesce(sum(n), 0) FROM t");
        EXPECT_TRUE(q.Step());
        sum = q.Int(1);
        return q.Int(0);
    }
    int64_t sum = 0;
};

TEST_F(StoreFile, EveryRunsCommitsAreThereAfterManyShortRunsAndTheLogStaysBounded) {
    // Short runs like a game's embedded server: open, one commit, close. Twice the pages one log
    // holds before it is folded into the database.
    const int runs = Store::kCheckpointPages / 5;
    uintmax_t largestLog = 0;
    for (int i = 1; i <= runs; ++i) {
        {
            Store s(path);
            Insert(s, i);
        }
        std::error_code ec;
        largestLog = std::max(largestLog, fs::file_size(path + "-wal", ec));
    }
    EXPECT_EQ(Count(), runs);
    EXPECT_EQ(sum, static_cast<int64_t>(runs) * (runs + 1) / 2);
    // Folded and cut back along the way: never more than a little over one log's worth.
    EXPECT_LT(largestLog, static_cast<uintmax_t>(Store::kCheckpointPages + 20) * (4096 + 24));
}

TEST_F(StoreFile, ACommitSurvivesAProcessKilledWithTheStoreOpen) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Store s(path);
        Insert(s, 7);
        ::kill(::getpid(), SIGKILL);  // never closes
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(sum, 7);
}

bool HasTable(Store& s, const std::string& name) {
    Statement q(s.handle(), "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    q.Bind(1, name);
    return q.Step();
}

int64_t Mark(Store& s) {
    Statement q(s.handle(), "PRAGMA user_version");
    return q.Step() ? q.Int(0) : -1;
}

// A server's start applies its modules' schema together and marks the file with it; the next start
// skips statements the file already holds, but never a schema that changed (a newer server's new
// table, or an older server's), and a store without the mark gets every table.
TEST_F(StoreFile, ASchemaIsAppliedUntilTheFileBearsItsMarkAndAgainWhenItChanges) {
    auto start = [&](std::initializer_list<const char*> schema) {
        Store s(path);
        s.CollectSchema();
        for (const char* sql : schema) s.Schema(sql);
        s.ApplySchema();
        return Mark(s);
    };
    const char* a = "CREATE TABLE IF NOT EXISTS a (x INTEGER)";
    const char* b = "CREATE TABLE IF NOT EXISTS b (y INTEGER); CREATE INDEX IF NOT EXISTS b_y ON b(y)";
    int64_t first = start({a});
    EXPECT_NE(first, 0);
    EXPECT_EQ(start({a}), first);
    int64_t second = start({a, b});
    EXPECT_NE(second, first);
    {
        Store s(path);
        EXPECT_TRUE(HasTable(s, "a"));
        EXPECT_TRUE(HasTable(s, "b"));
        s.Exec("DROP TABLE b; PRAGMA user_version = 0");  // as a store from before the mark
    }
    EXPECT_EQ(start({a, b}), second);
    Store s(path);
    EXPECT_TRUE(HasTable(s, "b"));
    // Outside a start (the command-line tools) a schema runs at once.
    s.Schema("CREATE TABLE IF NOT EXISTS c (z INTEGER)");
    EXPECT_TRUE(HasTable(s, "c"));
}

// A module prepares its statements before the start has created its tables: they compile at their
// first use. SQL that does not compile still says so, then.
TEST_F(StoreFile, PreparedStatementsCompileAtTheirFirstUse) {
    Store s(path);
    auto later = s.Prepare("INSERT INTO made_later (v) VALUES (?1)");
    auto broken = s.Prepare("SELEKT nothing");
    s.Exec("CREATE TABLE made_later (v INTEGER)");
    later->Bind(1, int64_t{5}).Run();
    later->Bind(1, int64_t{6}).Run();
    Statement sum(s.handle(), "SELECT sum(v) FROM made_later");
    ASSERT_TRUE(sum.Step());
    EXPECT_EQ(sum.Int(0), 11);
    try {
        broken->Step();
        ADD_FAILURE() << "a statement that does not compile ran";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot prepare \"SELEKT nothing\""), std::string::npos)
            << e.what();
    }
    EXPECT_THROW(Statement(s.handle(), "SELEKT nothing"), StoreError) << "made directly, it compiles at once";
}

}  // namespace
}  // namespace services
