#pragma once
// The boot scene, built in code: the services that live for the whole run (save store, analytics,
// cloud services, adverts, the store's update check), the player's kept language, the popup service,
// the connectivity checker with its no-internet dialog, and "Canvas" with the title, the version
// label, the loading bar and the Boot controller with its screen transition to the game scene.
namespace tallowen::BootScene {

constexpr const char* kSceneName = "Boot";

void Build();

}  // namespace tallowen::BootScene
