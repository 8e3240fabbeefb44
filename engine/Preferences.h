#pragma once
// Key-value preferences: ints, floats and texts under a text key, kept in an SQLite file in the
// persistent data folder. Every set is committed (and synced) before it returns, so a process killed
// right after a set keeps the value. A key holds one value of one type; reading it with another type's
// getter gives the default. A store file that can't be read at start is moved aside with a log line
// and a fresh store is used. Safe to call from any thread; the file is opened on first use and
// reopened when the data folder changes.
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

    // Folds the write-ahead log into the main file. Values are already durable without it.
    static void Save();

    // Closes the file; the next call opens it again from disk. Tests use it to see what a later run sees.
    static void Close();
    // Where the store lives: "preferences.db" in the persistent data folder.
    static std::string FilePath();
};

}  // namespace engine
