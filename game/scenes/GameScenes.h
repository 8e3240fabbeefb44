#pragma once
// The game's scenes, built in code, and which one a run starts in.
#include <string>

namespace tallowen {

void RegisterGameScenes();
std::string FirstSceneName();

}  // namespace tallowen
