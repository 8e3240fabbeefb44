#include "game/services/NuvelServicesManager.h"

namespace tallowen {

NuvelServicesManager* NuvelServicesManager::instance = nullptr;

// No check for a second copy: the one that woke last serves.
void NuvelServicesManager::Awake() {
    instance = this;
}

void NuvelServicesManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace tallowen
