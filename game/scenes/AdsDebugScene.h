#pragma once
// The ads debug scene (`tallowen --scene AdsDebug`): the ads debug panel over a plain backdrop, with
// the save store, analytics and an ads manager started as a launch would start it, so every button
// of the panel has something to drive.
namespace tallowen::AdsDebugScene {

constexpr const char* kSceneName = "AdsDebug";

void Build();

}  // namespace tallowen::AdsDebugScene
