#include "game/framework/LoadingBarManager.h"

namespace tallowen {

void LoadingBarManager::UpdateProgress(float progress, const std::string& progressDescription) {
    // The live bar is asked, not this one: a report on a bar that is gone must leave no trace.
    LoadingBarManager* bar = Instance();
    if (!bar) return;
    if (bar->progressBar) bar->progressBar->fillAmount = progress;
    if (bar->progressText) bar->progressText->text = progressDescription;
    Debug::Log(Format("LoadingBarManager: {0} - \"{1}\"", progress, progressDescription));
}

}  // namespace tallowen
