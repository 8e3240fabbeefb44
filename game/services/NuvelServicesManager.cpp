#include "game/services/NuvelServicesManager.h"

namespace tallowen {

// No check for a second copy: the one that woke last serves.
void NuvelServicesManager::Awake() {
    BecomeInstance();
}

void NuvelServicesManager::OnDestroy() {
    LeaveInstance();
}

}  // namespace tallowen
