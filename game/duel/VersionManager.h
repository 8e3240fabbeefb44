#pragma once
// The running build number that the boot's update gate compares with the newest published one.
// It is the project version of the build (major x 100 + minor), so 1.61 is 161.
#include <cstdint>

namespace tallowen {

class VersionManager {
public:
    enum class VersionNumber : int32_t {
        Version_None = 0,
        Version_1_58 = 158,
        Version_1_60 = 160,
        Version_1_61 = 161,
    };
    static inline VersionNumber currentVersionNumber = static_cast<VersionNumber>(TALLOWEN_BUILD_NUMBER);
    static VersionNumber GetCurrentVersionNumber() { return currentVersionNumber; }
};

}  // namespace tallowen
