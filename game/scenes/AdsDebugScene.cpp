/*
 * Borrows the game scene's builders for the save store, analytics and adverts, then adds a plain
 * canvas and the test components. Each builder makes nothing when its service is already running.
 */
#include "game/scenes/AdsDebugScene.h"

#include "engine/Canvas.h"
#include "engine/ui/Image.h"
#include "game/framework/AddressablesManager.h"
#include "game/scenes/GameScene.h"
#include "game/services/AdsManager.h"
#include "game/services/Tests.h"
#include "game/services/Tests_AdsManager.h"

namespace tallowen::AdsDebugScene {

void Build() {
    GameScene::BuildSaveStore();
    GameScene::BuildServices();
    // The object made here carries DirectAdsStart, which starts the SDK from the stored consent
    // answer unless it has started already.
    GameScene::BuildAds();

    GameObject* canvasObject = GameObject::CreateUI("Canvas");
    canvasObject->AddComponent<Canvas>();
    GameObject* bg = GameObject::CreateUI("bg", canvasObject->transform());
    bg->rectTransform()->Stretch();
    auto* img = bg->AddComponent<engine::Image>();
    img->color = {0.12f, 0.13f, 0.18f, 1};
    img->raycastTarget = false;

    GameObject::Create("Tests_AdsManager")->AddComponent<Tests_AdsManager>();
    // Key T loads one label of remote theme assets, to watch the loader in the log.
    if (!AddressablesManager::Instance())
        GameObject::Create("AddressablesManager")->AddComponent<AddressablesManager>();
    GameObject::Create("Tests")->AddComponent<Tests>();
}

}  // namespace tallowen::AdsDebugScene
