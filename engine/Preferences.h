#pragma once
// Key-value preferences: ints, floats and texts under a text key, kept in an SQLite file in the
// persistent data folder. Every set is committed (and synced) before it returns, so a process killed
// right after a set keeps the value. A key holds one value of one type; reading it with another
// type's getter, or a stored value out of the getter's range, gives the default with one warning
// naming the key, what was found and what is used.
//
// Failure policy: only a file SQLite calls not a database or corrupt (at open, or by its quick
// check) is damage; it is moved aside as "preferences.db.corrupt-<moment>" with an error line and a
// fresh store is used. Nothing else moves the file. A store another process holds is waited for
// (SetBusyTimeout) and the open retried; one that stays busy, is read-only or sits on a full disk is
// read as it is, and changes are kept in memory for the run, said once. A write the file refuses
// later (full disk, lock held too long) keeps its value in memory, said once, and goes to the file
// with the next write that succeeds, Save or Close. Values reach SQL only as bound parameters.
// Safe to call from any thread; the file is opened on first use and reopened when the data folder
// changes.
#include <string>

namespace engine {

class Preferences {
public:
    Preferences() = delete;

    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);

    // How long a call waits for another process's lock on the store before it gives up (2000 ms).
    static void SetBusyTimeout(int milliseconds);

    // Folds the write-ahead log into the main file. Values are already durable without it.
    static void Save();

    // Closes the file; the next call opens it again from disk. Tests use it to see what a later run sees.
    static void Close();
    // Where the store lives: "preferences.db" in the persistent data folder.
    static std::string FilePath();
};

}  // namespace engine
