/*
 * Finds the Text on its object and, if present, writes the version.
 */
#include "game/framework/VersionData.h"

namespace tallowen {

void VersionData::Start() {
    versionTxt = GetComponent<engine::Text>();
    if (versionTxt) versionTxt->text = Application::version();
}

}  // namespace tallowen
