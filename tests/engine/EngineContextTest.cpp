#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/EngineContext.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Localization.h"
#include "engine/MainThreadQueue.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/ui/Clipboard.h"

using namespace engine;

namespace {
std::vector<std::string>* journal = nullptr;

struct Older {
    int value = 0;
    ~Older() {
        if (journal) journal->push_back("older");
    }
};
struct Newer {
    ~Newer() {
        if (journal) journal->push_back("newer");
    }
};

int destroyed = 0;
class Noted : public Component {
public:
    // Runs while the rest of the engine still stands: it may use it.
    void OnDestroy() override { destroyed += Time::frameCount() == 3 ? 1 : 100; }
};
}  // namespace

TEST(EngineContext, StatesAreMadeOnFirstUseAndGoNewestFirst) {
    std::vector<std::string> gone;
    journal = &gone;
    EngineContext::State<Older>().value = 7;
    EngineContext::State<Newer>();
    EXPECT_EQ(EngineContext::State<Older>().value, 7);  // the same one each time
    EngineContext::Reset();
    EXPECT_EQ(gone, (std::vector<std::string>{"newer", "older"}));
    EXPECT_EQ(EngineContext::State<Older>().value, 0);  // made anew
    journal = nullptr;
}

// Whatever a case leaves behind in any part of the engine, the next one does not see it.
TEST(EngineContext, EngineResetLeavesNothingBehind) {
    GameObject::Create("Left")->AddComponent<Noted>();
    destroyed = 0;
    Input::PointerDown({10, 20});
    for (int i = 0; i < 3; ++i) Time::Advance(0.5);
    Screen::SetSize(100, 200);
    Clipboard::SetText("copied");
    SceneManager::RegisterScene("Kept", [] {});
    int heard = 0;
    Localization::AddLanguageChanged([&] { ++heard; });
    bool ran = false;
    MainThreadQueue::Post([&] { ran = true; });

    Engine::Reset();

    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(GameObject::Find("Left"), nullptr);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0);
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Clipboard::GetText(), "");
    EXPECT_FALSE(SceneManager::HasScene("Kept"));
    EXPECT_EQ(MainThreadQueue::pendingCount(), 0u);
    Localization::SetLanguageEverywhere(Localization::currentLanguage());
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(ran);
}

// A probe or a download finishing on a thread of its own may post at the very moment of a reset:
// the post lands in one context or the next, never in a queue that is being torn down.
TEST(EngineContext, PostsFromAnotherThreadDuringResetsLandSafely) {
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    std::thread poster([&] {
        while (!stop) {
            MainThreadQueue::Post([] {});
            ++posted;
        }
    });
    // Resets go on until the poster has been at it for a while (bounded, should it never start).
    for (int i = 0; i < 200000 && (i < 300 || posted < 5000); ++i) {
        Engine::Reset();
        MainThreadQueue::RunPending();
    }
    stop = true;
    poster.join();
    Engine::Reset();
    EXPECT_GT(posted.load(), 0);
    EXPECT_EQ(MainThreadQueue::pendingCount(), 0u);
}
