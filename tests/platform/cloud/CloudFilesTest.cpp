// The cloud clients' small private files: a write that would change nothing leaves the file as it
// is (no rewrite, so no disk flush), any other write replaces it whole and owner-only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/cloud/CloudFiles.h"

namespace platform::cloud {
namespace {

namespace fs = std::filesystem;

struct Written {
    ino_t inode = 0;
    mode_t mode = 0;
};

Written Stat(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {st.st_ino, st.st_mode & 0777};
}

TEST(CloudFiles, AnUnchangedWriteLeavesTheFileAndAChangedOneReplacesIt) {
    fs::path dir = fs::temp_directory_path() / ("cloud-files-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string path = (dir / "state.json").string();
    nlohmann::json value = {{"environmentId", "e"}, {"settings", {{"A", 1}}}};

    ASSERT_TRUE(WritePrivateJson(path, value, nullptr));
    Written first = Stat(path);
    EXPECT_EQ(first.mode, 0600u);
    ASSERT_TRUE(WritePrivateJson(path, value, nullptr));
    EXPECT_EQ(Stat(path).inode, first.inode) << "the same content was written again";

    // Loosened by hand: written again owner-only, even with the same content.
    ::chmod(path.c_str(), 0644);
    ASSERT_TRUE(WritePrivateJson(path, value, nullptr));
    EXPECT_EQ(Stat(path).mode, 0600u);

    value["settings"]["A"] = 2;
    Written before = Stat(path);
    ASSERT_TRUE(WritePrivateJson(path, value, nullptr));
    EXPECT_NE(Stat(path).inode, before.inode);
    EXPECT_EQ(ReadPrivateJson(path, nullptr), value);
    EXPECT_FALSE(fs::exists(path + ".new"));

    fs::remove_all(dir);
}

}  // namespace
}  // namespace platform::cloud
