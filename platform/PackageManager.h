#pragma once
// The phone's list of installed apps, as the OS bridge hands it over. A desktop has no such list: it
// starts empty and a test or tool fills it.
#include <string>
#include <vector>

namespace platform {

class PackageManager {
public:
    struct PackageInfo {
        std::string packageName;
    };
    static std::vector<PackageInfo> getInstalledPackages(int flags);
    static void SetInstalledPackages(std::vector<std::string> names);
};

}  // namespace platform
