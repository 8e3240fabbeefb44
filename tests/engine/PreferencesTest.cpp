#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Preferences.h"

using engine::LogCapture;
using engine::Preferences;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every test starts from no store file at all, as on a first run.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { RemoveStoreFiles(); }
    void TearDown() override { RemoveStoreFiles(); }

    static void RemoveStoreFiles() {
        Preferences::Close();
        fs::path file = Preferences::FilePath();
        for (auto& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().rfind(file.filename().string(), 0) == 0)
                fs::remove_all(entry.path());
    }

    static std::vector<fs::path> AsideFiles() {
        std::vector<fs::path> out;
        fs::path file = Preferences::FilePath();
        for (auto& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().rfind(file.filename().string() + ".corrupt-", 0) == 0 &&
                entry.path().extension() != ".db-wal")
                out.push_back(entry.path());
        return out;
    }
};

}  // namespace

TEST_F(PreferencesTest, ValuesSurviveARealReopenOfTheFile) {
    EXPECT_FALSE(Preferences::HasKey("sound_on"));
    EXPECT_EQ(Preferences::GetInt("sound_on", 1), 1);  // first run: the default, nothing stored
    EXPECT_FALSE(Preferences::HasKey("sound_on"));

    Preferences::SetInt("sound_on", 0);
    Preferences::SetInt("min", INT_MIN);
    Preferences::SetInt("max", INT_MAX);
    Preferences::SetFloat("volume", 0.1f);
    Preferences::SetFloat("lowest", -3.4028235e38f);
    Preferences::SetString("theme", "{\"a\":\"b\"} ünïcødé");
    Preferences::SetString("empty", "");
    Preferences::SetString(std::string("nul\0key", 7), std::string("a\0b", 3));
    Preferences::Close();
    ASSERT_TRUE(fs::exists(Preferences::FilePath()));

    // Second run.
    EXPECT_EQ(Preferences::GetInt("sound_on", 1), 0);
    EXPECT_EQ(Preferences::GetInt("min"), INT_MIN);
    EXPECT_EQ(Preferences::GetInt("max"), INT_MAX);
    EXPECT_EQ(Preferences::GetFloat("volume"), 0.1f);
    EXPECT_EQ(Preferences::GetFloat("lowest"), -3.4028235e38f);
    EXPECT_EQ(Preferences::GetString("theme"), "{\"a\":\"b\"} ünïcødé");
    EXPECT_TRUE(Preferences::HasKey("empty"));
    EXPECT_EQ(Preferences::GetString("empty", "x"), "");
    EXPECT_EQ(Preferences::GetString(std::string("nul\0key", 7)), std::string("a\0b", 3));
    EXPECT_FALSE(Preferences::HasKey("nul"));
}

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
    Preferences::DeleteKey("never there");
    Preferences::Save();
}

// Keys and values reach SQLite only as bound parameters: text that looks like SQL is just text.
TEST_F(PreferencesTest, KeysThatLookLikeSqlAreJustKeys) {
    const std::vector<std::string> keys = {"x'); DROP TABLE prefs; --", "\" OR 1=1 --", "a%", "_", ""};
    for (size_t i = 0; i < keys.size(); ++i) Preferences::SetInt(keys[i], static_cast<int>(i) + 10);
    Preferences::Close();
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(Preferences::GetInt(keys[i], -1), static_cast<int>(i) + 10) << keys[i];
    EXPECT_FALSE(Preferences::HasKey("ab"));
}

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
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        Preferences::SetInt("PlayCount", 42);
        Preferences::SetString("selected_theme", "saved before the kill");
        char done = 1;
        if (write(ready[1], &done, 1) != 1) _exit(3);
        for (;;) pause();
    }
    close(ready[1]);
    char done = 0;
    ASSERT_EQ(read(ready[0], &done, 1), 1);
    close(ready[0]);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(Preferences::GetInt("PlayCount"), 42);
    EXPECT_EQ(Preferences::GetString("selected_theme"), "saved before the kill");
}

TEST_F(PreferencesTest, AnUnreadableStoreAtStartIsMovedAsideAndAFreshOneUsed) {
    struct Case {
        const char* what;
        void (*damage)(const std::string& path);
    };
    const std::vector<Case> cases = {
        {"not a database",
         [](const std::string& path) { std::ofstream(path, std::ios::binary) << std::string(5000, 'x'); }},
        {"a damaged page",
         [](const std::string& path) {
             for (int i = 0; i < 200; ++i)
                 Preferences::SetString("key" + std::to_string(i), std::string(100, 'v'));
             Preferences::Close();
             std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(4096 + 8);  // inside the table's pages, past the file header
             std::string junk(4000, '\xA5');
             f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
        {"a folder in its place", [](const std::string& path) { fs::create_directories(path + "/inside"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveStoreFiles();
        const std::string path = Preferences::FilePath();
        c.damage(path);
        Preferences::Close();
        std::string before = fs::is_regular_file(path) ? ReadAll(path) : "";

        LogCapture log;
        EXPECT_EQ(Preferences::GetInt("sound_on", 1), 1);
        EXPECT_EQ(log.CountContaining("Preferences: the store " + path + " could not be read"), 1);
        EXPECT_TRUE(log.Contains("started a fresh store"));

        auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        if (!before.empty()) {
            EXPECT_EQ(ReadAll(aside[0].string()), before);  // kept as it was, for a look later
        }

        Preferences::SetInt("sound_on", 0);
        Preferences::Close();
        LogCapture second;
        EXPECT_EQ(Preferences::GetInt("sound_on", 1), 0);
        EXPECT_FALSE(second.Contains("could not"));
    }
}
