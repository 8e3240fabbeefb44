/*
 * Runs the preferences store against real SQLite files and checks what is left after a close, a
 * kill, a lock, damage or a full disk. The store is reached through static calls only, so the
 * tests share one connection and one path: Close ends a run, and the next get or set opens the
 * file again. The base fixture deletes the store files around its tests, while the tests that move
 * the data folder put the old one back. Log lines are checked through a LogCapture made just
 * before the step that should write them.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Preferences.h"

using engine::LogCapture;
using engine::Preferences;
namespace fs = std::filesystem;

namespace {

// Reads in binary so the bytes can be compared exactly. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every test starts from no store file at all, as on a first run.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { RemoveStoreFiles(); }
    void TearDown() override { RemoveStoreFiles(); }

    // Closes the connection first, so nothing still holds the files being deleted. The match is on
    // the name's start: for a store file named s it also takes s-wal, s-shm and s.corrupt-1. It
    // uses remove_all because a folder may stand at one of these names.
    static void RemoveStoreFiles() {
        Preferences::Close();
        fs::path file = Preferences::FilePath();
        for (auto& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().rfind(file.filename().string(), 0) == 0)
                fs::remove_all(entry.path());
    }

    // Lists the stores that were moved aside. The side files are left out so that one moved store
    // counts once: s.corrupt-1 together with s.corrupt-1-wal gives one entry.
    static std::vector<fs::path> AsideFiles() {
        std::vector<fs::path> out;
        fs::path file = Preferences::FilePath();
        for (auto& entry : fs::directory_iterator(file.parent_path()))
            if (std::string name = entry.path().filename().string();
                name.rfind(file.filename().string() + ".corrupt-", 0) == 0 && !name.ends_with("-wal") &&
                !name.ends_with("-shm"))
                out.push_back(entry.path());
        return out;
    }
};

}  // namespace

TEST_F(PreferencesTest, ValuesSurviveARealReopenOfTheFile) {
    EXPECT_FALSE(Preferences::HasKey("sound_on"));
    EXPECT_EQ(Preferences::GetInt("sound_on", 1), 1);  // first run: the default, nothing stored
    EXPECT_FALSE(Preferences::HasKey("sound_on"));

    // Stored as 0 and read back with a default of 1, so a lost value cannot pass for a kept one.
    Preferences::SetInt("sound_on", 0);
    Preferences::SetInt("min", INT_MIN);
    Preferences::SetInt("max", INT_MAX);
    Preferences::SetFloat("volume", 0.1f);
    // The lowest finite float, the very edge of what the range check must still accept.
    Preferences::SetFloat("lowest", -3.4028235e38f);
    Preferences::SetString("theme", "{\"a\":\"b\"} ünïcødé");
    Preferences::SetString("empty", "");
    // The lengths are given because a plain literal would end at its first NUL; 7 and 3 count the
    // NUL in the middle.
    Preferences::SetString(std::string("nul\0key", 7), std::string("a\0b", 3));
    // Drops the connection, so the reads below come from the file and not from anything the first
    // run still held.
    Preferences::Close();
    ASSERT_TRUE(fs::exists(Preferences::FilePath()));

    // Second run.
    EXPECT_EQ(Preferences::GetInt("sound_on", 1), 0);
    EXPECT_EQ(Preferences::GetInt("min"), INT_MIN);
    EXPECT_EQ(Preferences::GetInt("max"), INT_MAX);
    // A float widened to SQLite's 8-byte real and narrowed again is the same float, so exact
    // equality is the right check.
    EXPECT_EQ(Preferences::GetFloat("volume"), 0.1f);
    EXPECT_EQ(Preferences::GetFloat("lowest"), -3.4028235e38f);
    EXPECT_EQ(Preferences::GetString("theme"), "{\"a\":\"b\"} ünïcødé");
    EXPECT_TRUE(Preferences::HasKey("empty"));
    // A stored empty string is a value, not a missing one, so the default "x" must not appear.
    EXPECT_EQ(Preferences::GetString("empty", "x"), "");
    EXPECT_EQ(Preferences::GetString(std::string("nul\0key", 7)), std::string("a\0b", 3));
    // A key cut off at its NUL would have been stored under this name.
    EXPECT_FALSE(Preferences::HasKey("nul"));
}

// What a hand-edited or older file may hold under a key: the getter falls back to its default and
// says, in one line, which key held what and what is used instead.
TEST_F(PreferencesTest, AStoredValueOfTheWrongTypeOrRangeFallsBackWithOneLine) {
    // One bad row, the getter call that meets it, and the whole log line that call must write.
    struct Case {
        const char* what;
        const char* sql;  // the row put in the file
        std::function<void()> read;
        const char* line;
    };
    // The numbers are chosen so that a careless narrowing shows. 1099511627776 is 2^40, whose low
    // 32 bits are 0, so a cut-down read would give 0 instead of the default 1. 1e300 is far past a
    // float's largest value of about 3.4e38.
    const std::vector<Case> cases = {
        {"text under an int", "INSERT INTO prefs VALUES ('PlayCount', 0, 'abc')",
         [] { EXPECT_EQ(Preferences::GetInt("PlayCount", 1), 1); },
         "Preferences: \"PlayCount\" holds 'abc', not a 32-bit int; using 1"},
        {"an int past 32 bits", "INSERT INTO prefs VALUES ('PlayCount', 0, 1099511627776)",
         [] { EXPECT_EQ(Preferences::GetInt("PlayCount", 1), 1); },
         "Preferences: \"PlayCount\" holds 1099511627776, not a 32-bit int; using 1"},
        {"a float past a float's range", "INSERT INTO prefs VALUES ('volume', 1, 1e300)",
         [] { EXPECT_EQ(Preferences::GetFloat("volume", 0.5f), 0.5f); },
         "Preferences: \"volume\" holds 1e+300, not a 32-bit float; using 0.5"},
        {"an int read as text", "INSERT INTO prefs VALUES ('selected_theme', 0, 7)",
         [] { EXPECT_EQ(Preferences::GetString("selected_theme", "d"), "d"); },
         "Preferences: \"selected_theme\" holds 7, not a text; using 'd'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first two cases insert the same key, so each case needs a file without the row of
        // the one before.
        RemoveStoreFiles();
        Preferences::SetInt("made", 1);  // the file and its table
        // The row goes in through a separate connection, and the getter below then has to open the
        // file afresh.
        Preferences::Close();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Preferences::FilePath().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        // Starts after the set-up, so the two counts below cover only what the read itself logs.
        LogCapture log;
        c.read();
        EXPECT_EQ(log.Count(c.line), 1) << (log.Texts().empty() ? "" : log.Texts()[0]);
        // The fallback line is the only one of any level: opening a healthy store says nothing.
        EXPECT_EQ(log.Entries().size(), 1u);
    }
}

// Setting a key replaces both its value and its type. Getters do not convert: the int 5 read as a
// float gives the default 2.5, not 5.0.
TEST_F(PreferencesTest, AKeyHoldsOneValueOfOneType) {
    Preferences::SetInt("k", 5);
    EXPECT_EQ(Preferences::GetFloat("k", 2.5f), 2.5f);
    EXPECT_EQ(Preferences::GetString("k", "d"), "d");
    Preferences::SetString("k", "text");
    EXPECT_EQ(Preferences::GetInt("k", -1), -1);
    EXPECT_EQ(Preferences::GetString("k"), "text");
    Preferences::DeleteKey("k");
    EXPECT_FALSE(Preferences::HasKey("k"));
    EXPECT_EQ(Preferences::GetString("k", "gone"), "gone");
    // Deleting a key that was never stored, and saving after it, have no result to compare; they
    // only have to return normally.
    Preferences::DeleteKey("never there");
    Preferences::Save();
}

// Keys and values reach SQLite only as bound parameters: text that looks like SQL is just text.
TEST_F(PreferencesTest, KeysThatLookLikeSqlAreJustKeys) {
    // The quotes would end a literal in pasted-together SQL, % and _ are wildcards to LIKE, and
    // the empty string is a key like the others.
    const std::vector<std::string> keys = {"x'); DROP TABLE prefs; --", "\" OR 1=1 --", "a%", "_", ""};
    // The values run from 10 to 14, one per key, so a read that lands on another key's row shows
    // up as a wrong number.
    for (size_t i = 0; i < keys.size(); ++i) Preferences::SetInt(keys[i], static_cast<int>(i) + 10);
    Preferences::Close();
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(Preferences::GetInt(keys[i], -1), static_cast<int>(i) + 10) << keys[i];
    // Would be found if the stored key "a%" were taken as a pattern.
    EXPECT_FALSE(Preferences::HasKey("ab"));
}

// Write-ahead logging is recorded in the database file itself, so a second, read-only connection
// reports the mode the store was set to and not a setting of its own.
TEST_F(PreferencesTest, TheFileIsAWriteAheadLoggedStore) {
    Preferences::SetInt("k", 1);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(Preferences::FilePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// A set that returned is on disk: a process killed the moment after loses nothing.
TEST_F(PreferencesTest, AProcessKilledRightAfterASetKeepsTheValue) {
    Preferences::SetInt("PlayCount", 1);
    Preferences::Close();  // a connection must not cross a fork; the child opens its own
    // The child writes one byte here once both of its sets have returned, so the parent cannot
    // kill it too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        Preferences::SetInt("PlayCount", 42);
        Preferences::SetString("selected_theme", "saved before the kill");
        char done = 1;
        // _exit leaves at once, without running the rest of the test program a second time in the
        // child.
        if (write(ready[1], &done, 1) != 1) _exit(3);
        // Keeps the child alive with its connection open. pause returns after a handled signal,
        // hence the loop.
        for (;;) pause();
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read below
    // return 0 and the test fail instead of hanging.
    close(ready[1]);
    char done = 0;
    ASSERT_EQ(read(ready[0], &done, 1), 1);
    close(ready[0]);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    // Waits until the child is really gone, and its file locks with it, before the parent opens
    // the store.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Proves the child had no orderly exit in which it could still have written something.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    // The parent stored 1 before the fork, so 42 can only come from the child's set.
    EXPECT_EQ(Preferences::GetInt("PlayCount"), 42);
    EXPECT_EQ(Preferences::GetString("selected_theme"), "saved before the kill");
}

TEST_F(PreferencesTest, AnUnreadableStoreAtStartIsMovedAsideAndAFreshOneUsed) {
    struct Case {
        const char* what;
        // Leaves a bad file at the path. It is called with the store closed and no store files
        // present, so a case may first build a healthy store.
        void (*damage)(const std::string& path);
    };
    const std::vector<Case> cases = {
        {"not a database",
         [](const std::string& path) { std::ofstream(path, std::ios::binary) << std::string(5000, 'x'); }},
        {"a damaged page",
         [](const std::string& path) {
             // 200 rows of more than 100 bytes come to over 20,000 bytes, so the table spreads
             // over several pages.
             for (int i = 0; i < 200; ++i)
                 Preferences::SetString("key" + std::to_string(i), std::string(100, 'v'));
             Preferences::Save();  // into the file itself, which is what gets damaged
             Preferences::Close();
             std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
             // With SQLite's default 4096-byte pages this is 8 bytes into the second page, and the
             // 4000 bytes written end at 8104, before the third begins at 8192. The first page
             // stays whole, so the file still looks like a database and the damage has to be found
             // further in.
             f.seekp(4096 + 8);  // inside the table's pages, past the file header
             std::string junk(4000, '\xA5');
             f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveStoreFiles();
        const std::string path = Preferences::FilePath();
        c.damage(path);
        Preferences::Close();
        // Taken after Close, when the file no longer changes, to compare with the copy that is
        // moved aside.
        std::string before = fs::is_regular_file(path) ? ReadAll(path) : "";

        LogCapture log;
        // The caller sees an ordinary first run: the default comes back, and the trouble shows
        // only in the log.
        EXPECT_EQ(Preferences::GetInt("sound_on", 1), 1);
        EXPECT_EQ(log.CountContaining("Preferences: the store " + path + " could not be read"), 1);
        EXPECT_TRUE(log.Contains("started a fresh store"));

        auto aside = AsideFiles();
        // An ASSERT, because the next check reads the first entry.
        ASSERT_EQ(aside.size(), 1u);
        if (!before.empty()) {
            EXPECT_EQ(ReadAll(aside[0].string()), before);  // kept as it was, for a look later
        }

        // The fresh store must work as a lasting one: the 0 has to survive a close, and the next
        // run must open it without complaint.
        Preferences::SetInt("sound_on", 0);
        Preferences::Close();
        LogCapture second;
        EXPECT_EQ(Preferences::GetInt("sound_on", 1), 0);
        EXPECT_FALSE(second.Contains("could not"));
    }
}

namespace {

// A second connection to the store, standing for another game that holds it locked.
class OtherGame {
public:
    // `readersToo`: a lock that keeps even readers out (another process in exclusive mode).
    OtherGame(const std::string& path, bool readersToo) {
        // EXPECT rather than ASSERT, which cannot be used in a constructor. Without the create
        // flag the store must already exist, and the insert below needs its table too.
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // In write-ahead mode BEGIN EXCLUSIVE keeps out other writers but not readers. The
        // exclusive locking mode shuts out both, and has to be set before this connection first
        // touches the file.
        if (readersToo) Exec("PRAGMA locking_mode=EXCLUSIVE");
        Exec("BEGIN EXCLUSIVE");
        // Writes a key of its own, so the PlayCount values the test reads later come from the game
        // under test.
        Exec("INSERT OR REPLACE INTO prefs (key, kind, value) VALUES ('other', 0, 1)");
    }
    // The join comes first: the releasing thread uses db_ and held_, and neither is guarded by a
    // lock. After it, Release commits only if nothing has yet, and the connection can be closed.
    ~OtherGame() {
        if (releaser_.joinable()) releaser_.join();
        Release();
        sqlite3_close(db_);
    }
    void Release() {
        if (held_) Exec("COMMIT");
        held_ = false;
    }
    // Call it once at most per object: assigning to a std::thread that is still joinable ends the
    // program.
    void ReleaseAfter(std::chrono::milliseconds wait) {
        releaser_ = std::thread([this, wait] {
            std::this_thread::sleep_for(wait);
            Release();
        });
    }

private:
    void Exec(const char* sql) {
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    sqlite3* db_ = nullptr;
    // True from the start, since the constructor takes the lock.
    bool held_ = true;
    std::thread releaser_;
};

// A small tmpfs of our own, to make a disk full or read-only for real. Mounting needs root.
class SmallDisk {
public:
    // Without root the mount fails and the path stays a plain folder, which is enough for the
    // cases that need no small disk.
    explicit SmallDisk(const fs::path& at) : at_(at) {
        fs::create_directories(at);
        mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, "size=512k") == 0;
    }
    // MNT_DETACH unmounts even if a file on the disk is still open, and the error_code form keeps
    // the destructor from throwing. The unmount goes first so that the folder under it can be
    // removed.
    ~SmallDisk() {
        if (mounted_) umount2(at_.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(at_, ec);
    }
    bool mounted() const { return mounted_; }
    void SetReadOnly(bool ro) {
        // A remount changes the flags in place and keeps the files. Linux refuses to go read-only
        // while a file there is open for writing, so the store must be closed before this call.
        ASSERT_EQ(mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | (ro ? MS_RDONLY : 0), "size=512k"), 0);
    }
    // Writes a filler file until the disk takes no more.
    void Fill() {
        std::FILE* f = std::fopen((at_ / "filler").c_str(), "w");
        ASSERT_NE(f, nullptr);
        // Unbuffered, so a write that does not fit fails here and not later in fclose.
        std::setvbuf(f, nullptr, _IONBF, 0);
        std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
        }
        // Single bytes use up what a whole 4096-byte block no longer fits into.
        while (std::fputc('f', f) != EOF) {
        }
        std::fclose(f);
    }
    void Free() { fs::remove(at_ / "filler"); }

private:
    fs::path at_;
    bool mounted_ = false;
};

// The store in one state or another. Each case starts from a healthy store holding PlayCount 15, then
// plays a run: read, set 16, read, set 17, read; then the state ends and a later run reads again.
class StoreStates : public PreferencesTest {
protected:
    // Leaves out the base clean-up, because the test works in a folder of its own.
    void SetUp() override {
        home_ = engine::Application::dataFolder();
        // A short wait, so the cases that outlast it do not hold up the run.
        Preferences::SetBusyTimeout(100);
    }
    void TearDown() override {
        Preferences::SetBusyTimeout(2000);
        Preferences::Close();
        // Must come before the base TearDown, which lists the store's folder: the temporary one is
        // already deleted by then, and listing it would throw.
        engine::Application::SetDataFolder(home_);
        PreferencesTest::TearDown();
    }
    std::string home_;
};

struct StoreState {
    const char* name;
    bool needsSmallDisk;
    // Puts the store into its state; `opened` says whether the run has already read it once.
    std::function<void(SmallDisk&, std::unique_ptr<OtherGame>&, bool opened)> begin;
    std::function<void(SmallDisk&, std::unique_ptr<OtherGame>&)> end;
    // True when the run has the store open before the state begins; false when its very first read
    // already meets the state.
    bool beginAfterOpen;
    int readAtStart;       // what the run's first read gives (-1: nothing readable, the default)
    const char* saidOnce;  // the one warning or error line the run writes (empty: none)
    int readInALaterRun;   // once the state is over
    bool movedAside;
};

}  // namespace

TEST_F(StoreStates, OnlyADamagedStoreIsMovedAsideAndNoValueIsLostToAPassingState) {
    using Other = std::unique_ptr<OtherGame>;
    auto nothing = [](SmallDisk&, Other&) {};
    // A set that cannot be written still counts for the rest of the run, so reads give 16 and 17
    // in every case. What a later run finds depends on the state: once a lock met while writing or
    // a full disk has passed, 17 is there. If the store could not be opened at the start, or was
    // read-only, the run's values are dropped and 15 remains.
    const std::vector<StoreState> cases = {
        {"busy, freed within the wait", false,
         [](SmallDisk&, Other& o, bool) {
             Preferences::SetBusyTimeout(3000);
             o = std::make_unique<OtherGame>(Preferences::FilePath(), false);
             o->ReleaseAfter(std::chrono::milliseconds(150));
         },
         nothing, true, 15, "", 17, false},
        {"busy past the wait while writing", false,
         [](SmallDisk&, Other& o, bool) { o = std::make_unique<OtherGame>(Preferences::FilePath(), false); },
         [](SmallDisk&, Other& o) { o.reset(); }, true, 15, "could not write \"PlayCount\"", 17, false},
        {"busy past the wait at start", false,
         [](SmallDisk&, Other& o, bool) { o = std::make_unique<OtherGame>(Preferences::FilePath(), true); },
         [](SmallDisk&, Other& o) { o.reset(); }, false, -1, "could not open the store", 15, false},
        {"read-only", true, [](SmallDisk& d, Other&, bool) { d.SetReadOnly(true); },
         [](SmallDisk& d, Other&) { d.SetReadOnly(false); }, false, 15, "is read-only", 15, false},
        // The log kept from the last run has room for these writes; the one that needs more waits
        // for the disk and is written once it has room.
        {"full disk at start", true, [](SmallDisk& d, Other&, bool) { d.Fill(); },
         [](SmallDisk& d, Other&) { d.Free(); }, false, 15, "the disk is full", 17, false},
        {"full disk while writing", true, [](SmallDisk& d, Other&, bool) { d.Fill(); },
         [](SmallDisk& d, Other&) { d.Free(); }, true, 15, "the disk is full", 17, false},
        {"damaged", false,
         [](SmallDisk&, Other&, bool) {
             // A log left from the last run could still hold good pages and hide the damage.
             for (const char* side : {"-wal", "-shm"}) fs::remove(Preferences::FilePath() + side);
             std::ofstream(Preferences::FilePath(), std::ios::binary) << std::string(5000, 'x');
         },
         nothing, false, -1, "could not be read", 17, true},
        {"a folder in its place", false,
         [](SmallDisk&, Other&, bool) {
             for (const char* side : {"", "-wal", "-shm"}) fs::remove(Preferences::FilePath() + side);
             // The folder has something in it, so it can be neither opened as a file nor removed
             // by a plain delete.
             fs::create_directories(Preferences::FilePath() + "/inside");
         },
         [](SmallDisk&, Other&) { fs::remove_all(Preferences::FilePath()); }, false, -1,
         "could not open the store", -1, false},
    };
    const bool root = geteuid() == 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsSmallDisk && !root) {
            // A printed line and not GTEST_SKIP, which would leave the whole test and lose the
            // cases after this one.
            std::cout << "[ SKIPPED  ] " << c.name
                      << ": mounting a small tmpfs to make a disk full or read-only "
                      << "needs root\n";
            continue;
        }
        // Undoes the 3000 that the first case sets.
        Preferences::SetBusyTimeout(100);
        fs::path folder = fs::temp_directory_path() / ("tallowen-store-" + std::to_string(getpid()));
        // Declared before the second connection, so it is destroyed after it: the lock holder
        // closes its file before the disk goes away.
        SmallDisk disk(folder);
        if (c.needsSmallDisk) {
            ASSERT_TRUE(disk.mounted()) << "could not mount a tmpfs as root";
        }
        ASSERT_TRUE(engine::Application::SetDataFolder(folder.string()));
        Preferences::Close();
        Preferences::SetInt("PlayCount", 15);
        // Never set again during the run, so finding it later shows that the old store itself was
        // kept.
        Preferences::SetString("selected_theme", "kept");
        Preferences::Close();

        Other other;
        LogCapture log;
        if (!c.beginAfterOpen) c.begin(disk, other, false);
        EXPECT_EQ(Preferences::GetInt("PlayCount", -1), c.readAtStart);
        if (c.beginAfterOpen) c.begin(disk, other, true);
        Preferences::SetInt("PlayCount", 16);
        EXPECT_EQ(Preferences::GetInt("PlayCount", -1), 16);
        Preferences::SetInt("PlayCount", 17);
        EXPECT_EQ(Preferences::GetInt("PlayCount", -1), 17);

        int said = 0;
        for (auto& e : log.Entries())
            if (e.level != engine::LogLevel::Info && e.text.rfind("Preferences: ", 0) == 0) {
                // Two sets run in each state, so a warning repeated per failed write would bring
                // this to 2.
                ++said;
                if (*c.saidOnce) {
                    EXPECT_NE(e.text.find(c.saidOnce), std::string::npos) << e.text;
                }
            }
        EXPECT_EQ(said, *c.saidOnce ? 1 : 0);

        // The state ends before Close, while values held back by a lock or a full disk can still
        // reach the file.
        c.end(disk, other);
        Preferences::Close();
        EXPECT_EQ(Preferences::GetInt("PlayCount", -1), c.readInALaterRun);
        // Left out where no old store remains to read: one case starts a fresh file, the other had
        // its store replaced by a folder.
        if (c.readInALaterRun != -1 && !c.movedAside) {
            EXPECT_EQ(Preferences::GetString("selected_theme"), "kept");
        }
        EXPECT_EQ(AsideFiles().size(), c.movedAside ? 1u : 0u);
        // The folder is unmounted and deleted at the end of this pass, so the connection must be
        // gone first.
        Preferences::Close();
    }
}

// Two games started at the same moment on a fresh data folder both set the store up: neither may
// take the other's half-made store for a damaged one.
TEST_F(PreferencesTest, TwoGamesStartedTogetherOnAFreshFolderNeverMoveAStoreAside) {
    const std::string home = engine::Application::dataFolder();
    Preferences::Close();
    // The outcome hangs on how the two processes interleave, so one clean trial would prove
    // little.
    const int trials = 30;
    int asideSeen = 0, failedChildren = 0;
    for (int trial = 0; trial < trials; ++trial) {
        fs::path folder = fs::temp_directory_path() /
                          ("tallowen-race-" + std::to_string(getpid()) + "-" + std::to_string(trial));
        fs::remove_all(folder);
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t kids[2];
        for (int k = 0; k < 2; ++k) {
            kids[k] = fork();
            ASSERT_GE(kids[k], 0);
            if (kids[k] == 0) {
                // End of file comes only when no process holds the write end any more, so each
                // child has to close its own copy.
                close(go[1]);
                char c;
                (void)read(go[0], &c, 1);  // returns when the parent closes its end: both start at once
                if (!engine::Application::SetDataFolder(folder.string())) _exit(3);
                // Patient under a loaded machine: what is tested is that nothing is taken for damage.
                Preferences::SetBusyTimeout(10000);
                // One key per child shows whether a set was lost, and the shared key makes both
                // write the same row.
                std::string key = "PlayCount" + std::to_string(k);
                Preferences::SetInt(key, 1);
                Preferences::SetInt("shared", k);
                bool ok = Preferences::GetInt(key, -1) == 1;
                Preferences::Close();
                // 1 means the child could not read back its own value and 3 above that it got no
                // data folder; the parent counts both as failed.
                _exit(ok ? 0 : 1);
            }
        }
        close(go[0]);
        // Closing the last write end is the starting shot for both children.
        close(go[1]);
        for (pid_t kid : kids) {
            int status = 0;
            ASSERT_EQ(waitpid(kid, &status, 0), kid);
            // A child that crashed counts as failed too, since it has no normal exit status.
            failedChildren += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        // Looked at only after both children have ended, so no file is still being moved.
        for (auto& e : fs::directory_iterator(folder))
            asideSeen += e.path().filename().string().find(".corrupt-") != std::string::npos;
        ASSERT_TRUE(engine::Application::SetDataFolder(folder.string()));
        EXPECT_EQ(Preferences::GetInt("PlayCount0", -1), 1) << "trial " << trial;
        EXPECT_EQ(Preferences::GetInt("PlayCount1", -1), 1) << "trial " << trial;
        Preferences::Close();
        fs::remove_all(folder);
    }
    engine::Application::SetDataFolder(home);
    EXPECT_EQ(asideSeen, 0);
    EXPECT_EQ(failedChildren, 0);
}
