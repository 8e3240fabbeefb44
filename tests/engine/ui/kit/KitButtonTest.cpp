/*
 * Checks that pressing a KitButton plays the sound of the player on the same object before its
 * click listeners run, and that a refused press does neither.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ButtonSoundPlayer.h"
#include "engine/ui/UiTestSupport.h"
#include "engine/ui/kit/KitButton.h"

using namespace engine;

namespace {

// Records into the caller's log, which must be set before a press and outlive it, as the pointer
// is not checked.
class FakeSounds : public ButtonSoundPlayer {
public:
    std::vector<std::string>* log = nullptr;
    void PlayPressedSound() override { log->push_back("sound"); }
    void PlayRolloverSound() override {}
};
}  // namespace

TEST(KitButton, PlaysThePressSoundOnItsOwnObjectBeforeListeners) {
    auto* canvas = uitest::MakeCanvas();
    auto* go = uitest::MakeBox(canvas->transform(), "K", 0, 0, 10, 10);
    std::vector<std::string> log;
    go->AddComponent<FakeSounds>()->log = &log;
    auto* k = go->AddComponent<KitButton>();
    k->onClick.AddListener([&] { log.push_back("click"); });
    EXPECT_TRUE(k->Press());
    k->interactable = false;
    k->Press();  // refused: no sound either
    EXPECT_EQ(log, (std::vector<std::string>{"sound", "click"}));
}
