/*
 * Pairs each scene's name with the function that builds it, and names the boot scene as the one a
 * run starts in.
 */
#include "game/scenes/GameScenes.h"

#include "game/scenes/AdsDebugScene.h"
#include "game/scenes/BootScene.h"
#include "game/scenes/GalleryScene.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/RopeScene.h"

namespace tallowen {

void RegisterGameScenes() {
    SceneManager::RegisterScene(BootScene::kSceneName, BootScene::Build);
    SceneManager::RegisterScene(GameScene::kSceneName, GameScene::Build);
    SceneManager::RegisterScene(GalleryScene::kSceneName, GalleryScene::Build);
    SceneManager::RegisterScene(RopeScene::kSceneName, RopeScene::Build);
    SceneManager::RegisterScene(AdsDebugScene::kSceneName, AdsDebugScene::Build);
}

// The name returned has to be one that RegisterGameScenes has registered.
std::string FirstSceneName() {
    return BootScene::kSceneName;
}

}  // namespace tallowen
