/*
 * Keeps one process-wide list of package names, replaced whole by SetInstalledPackages and copied
 * out afresh by getInstalledPackages, which ignores its flags; there is no locking.
 */
#include "platform/PackageManager.h"

namespace platform {

namespace {
std::vector<std::string>& Installed() {
    static std::vector<std::string> names;
    return names;
}
}  // namespace

std::vector<PackageManager::PackageInfo> PackageManager::getInstalledPackages(int /*flags*/) {
    std::vector<PackageInfo> out;
    for (const auto& n : Installed()) out.push_back({n});
    return out;
}

void PackageManager::SetInstalledPackages(std::vector<std::string> names) {
    Installed() = std::move(names);
}

}  // namespace platform
