#pragma once
// Tests of the save store start from no preferences file at all, as on a first run.
#include <filesystem>

#include "engine/Preferences.h"

namespace tallowen::test {

inline void RemovePreferencesFile() {
    namespace fs = std::filesystem;
    engine::Preferences::Close();
    fs::path file = engine::Preferences::FilePath();
    std::error_code ec;
    for (const char* side : {"", "-wal", "-shm"}) fs::remove(file.string() + side, ec);
}

}  // namespace tallowen::test
