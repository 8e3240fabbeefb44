// The framework helpers the game calls: colour texts, the screen's half line, delayed callbacks and
// emptying a transform.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "game/framework/Utils.h"

namespace tallowen {
namespace {

// Checks the colour and screen helpers by calling them directly, and the coroutine and
// child-clearing helpers by stepping an engine frame by frame. Each routine test gets its own
// Caller component to start routines on, and the engine is reset afterwards. Callbacks leave their
// trace in a counter or in the shared order list, which is compared after a known number of
// frames, so the frame count between two checks is part of what is tested.
void ExpectColor(const Color& c, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

TEST(UtilsColor, HexPairsBecomeChannelsOver255) {
    ExpectColor(Utils::GetColorFromHex("01acf8"), 1 / 255.f, 172 / 255.f, 248 / 255.f, 1);
    ExpectColor(Utils::GetColorFromHex("01ACF880"), 1 / 255.f, 172 / 255.f, 248 / 255.f, 128 / 255.f);
    ExpectColor(Utils::GetColorFromHex("01acf8a"), 1 / 255.f, 172 / 255.f, 248 / 255.f, 1);  // 7th ignored
    ExpectColor(Utils::GetColorFromHex("ffffff00zz"), 1, 1, 1, 0);  // past the 8th ignored
    // Blanks may stand beside a digit inside a pair. The pairs here are " 1" = 1, "ac" = 172 and "
    // f" = 15; the final 8 is a lone seventh character, so alpha stays 1.
    ExpectColor(Utils::GetColorFromHex(" 1ac f8"), 1 / 255.f, 172 / 255.f, 15 / 255.f, 1);
    ExpectColor(Utils::GetColorFromHex("0\t 0 0 "), 0, 0, 0, 1);
}

TEST(UtilsColor, MalformedTextsFailWithAFormatError) {
    try {
        Utils::GetColorFromHex("acf8");
        // Without this line a call that throws nothing would let the test pass.
        FAIL() << "no error for a short text";
    } catch (const FormatException& e) {
        EXPECT_STREQ(e.what(), "Needs a string with a length of at least 6");
    }
    // One bad pair is enough to fail: "#0", "fg", "0x", a pair of two blanks, or a sign before a
    // digit. In "01acf8zz" the zz is the alpha pair and is read, unlike the zz after the eighth
    // character above.
    for (const char* bad : {"#01acf8", "01acfg", "0x01ac", "  acf8", "01acf8zz", "", "-1acf8", "+1acf8"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Utils::GetColorFromHex(bad), FormatException);
    }
}

TEST(UtilsScreen, HalfScreenHeightDropsTheRemainder) {
    Screen::SetSize(1080, 2341);
    // 2341 / 2 is 1170.5, and the half is dropped before the value becomes a float.
    EXPECT_EQ(Utils::GetHalfScreenHeight(), 1170.0f);
    Screen::SetSize(540, 960);
    EXPECT_EQ(Utils::GetHalfScreenHeight(), 480.0f);
}

// A component to start the routines on, as Boot and Player do.
class Caller : public Component {};

class UtilsRoutines : public ::testing::Test {
protected:
    void SetUp() override { caller = GameObject::Create("Caller")->AddComponent<Caller>(); }
    void TearDown() override {
        // A draw hook may capture the fixture, so it is removed before the fixture is destroyed.
        Engine::SetDrawHook({});
        Engine::Reset();
    }
    HeadlessRunner run;
    Caller* caller = nullptr;
    std::vector<std::string> order;
};

// Starts a CallNextFrame from Update, as a handler running in the frame would.
class StartsInUpdate : public Component {
public:
    // Borrowed from the fixture; it must be set before the first frame, because Update and
    // LateUpdate use it unchecked.
    std::vector<std::string>* order = nullptr;
    bool started = false;
    void Update() override {
        if (started) return;
        started = true;
        order->push_back("update");
        StartCoroutine(Utils::CallNextFrame([o = order] { o->push_back("callback"); }));
    }
    void LateUpdate() override { order->push_back("late"); }
};

TEST_F(UtilsRoutines, CallNextFrameRunsAtTheEndOfThisFrameAfterDrawing) {
    auto* s = GameObject::Create("Starter")->AddComponent<StartsInUpdate>();
    s->order = &order;
    Engine::SetDrawHook([this] { order.push_back("draw"); });
    run.Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"update", "late", "draw", "callback"}));
    run.Frame();
    // The second frame adds its own "late" and "draw", but the callback must not run again.
    EXPECT_EQ(std::count(order.begin(), order.end(), "callback"), 1);
}

TEST_F(UtilsRoutines, CallAfterSometimeWaitsRealTimeEvenWhenGameTimeIsStopped) {
    run.SetFrameSeconds(0.1);
    Time::SetTimeScale(0);
    int calls = 0;
    caller->StartCoroutine(Utils::CallAfterSometime([&] { ++calls; }, 0.2f));
    // Each frame is 0.1 s of real time: one frame falls short of the 0.2 s delay, the second
    // reaches it.
    run.Frame();
    EXPECT_EQ(calls, 0);
    run.Frame();
    EXPECT_EQ(calls, 1);
    run.Frames(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(UtilsRoutines, EmptyCallbacksWaitAndEndWithoutEffect) {
    RoutineHandle a = caller->StartCoroutine(Utils::CallAfterSometime({}, 0.5f));
    RoutineHandle b = caller->StartCoroutine(Utils::CallNextFrame({}));
    EXPECT_TRUE(a.running());
    EXPECT_TRUE(b.running());
    run.Frame();
    EXPECT_FALSE(b.running());
    EXPECT_TRUE(a.running());
    run.Wait(0.5);
    EXPECT_FALSE(a.running());
}

TEST_F(UtilsRoutines, RoutinesEndWithTheComponentThatRunsThem) {
    int calls = 0;
    caller->StartCoroutine(Utils::CallAfterSometime([&] { ++calls; }, 0.1f));
    // Deactivating the object ends its routine, so even 0.5 s, five times the delay, brings no
    // call.
    caller->gameObject()->SetActive(false);
    run.Wait(0.5);
    EXPECT_EQ(calls, 0);
}

TEST_F(UtilsRoutines, DestroyAllChildrenTakesEffectAtTheEndOfTheFrame) {
    GameObject* list = GameObject::Create("List");
    // Held as Ref so that each tile can be compared with null once the engine has destroyed it.
    std::vector<Ref<GameObject>> tiles;
    for (int i = 0; i < 4; ++i) tiles.emplace_back(GameObject::Create("Tile", list->transform()));
    // Sits one level deeper, so it does not add to the list's childCount of 4.
    GameObject::Create("Grandchild", tiles[0]->transform());
    Utils::DestroyAllChildren(list->transform());
    EXPECT_EQ(list->transform()->childCount(), 4);  // still there during the frame
    run.Frame();
    EXPECT_EQ(list->transform()->childCount(), 0);
    for (auto& t : tiles) EXPECT_TRUE(t == nullptr);
    Utils::DestroyAllChildren(list->transform());  // nothing to do is fine
    Utils::DestroyAllChildren(nullptr);
    run.Frame();
    EXPECT_NE(GameObject::Find("List"), nullptr);
}

}  // namespace
}  // namespace tallowen
