#pragma once
// A fresh, empty folder for the running test under the temporary directory, named after the process
// and the test, so tests running side by side never share one. A parameterised test's name holds a
// "/", which would make a folder inside a folder that nobody removes; it becomes "-".
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace tallowen::test {

inline std::filesystem::path FreshTestFolder(const std::string& prefix) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    auto dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace tallowen::test
