// The screen transition runs on real time: a paused game still changes scenes.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "platform/ScreenTransition.h"

namespace {

// Plays a transition with the time scale at zero and looks at it twice: after 0.1 seconds the
// cover is up and the scene not yet loaded, after 0.7 the scene is there and the cover gone.
TEST(ScreenTransition, LoadsItsSceneAndRemovesItsCoverWithTheTimeScaleAtZero) {
    engine::HeadlessRunner runner;
    engine::SceneManager::RegisterScene("Next", [] { engine::GameObject::Create("NextSceneObject"); });
    auto* effect = engine::GameObject::Create("Effect")->AddComponent<platform::ScreenTransition>();
    effect->sceneName = "Next";
    engine::Time::SetTimeScale(0);
    effect->Play();
    effect->Play();  // ignored while one runs
    runner.Wait(0.1);
    EXPECT_NE(engine::GameObject::Find(platform::ScreenTransition::kCoverName), nullptr);
    EXPECT_EQ(engine::GameObject::Find("NextSceneObject"), nullptr) << "covered first";
    runner.Wait(0.6);
    // The time scale is static, so it is put back before the checks and later tests run at normal
    // speed.
    engine::Time::SetTimeScale(1);
    EXPECT_NE(engine::GameObject::Find("NextSceneObject"), nullptr);
    EXPECT_EQ(engine::GameObject::Find(platform::ScreenTransition::kCoverName), nullptr);
}

}  // namespace
