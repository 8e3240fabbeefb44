// The services' store: what a commit wrote is there for the next opener, whether the store was closed
// or its process killed, and the write-ahead log it keeps between runs stays small.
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

}  // namespace
}  // namespace services
