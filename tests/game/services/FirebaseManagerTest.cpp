/*
 * Checks how FirebaseManager turns its event methods into analytics events, with no scene or
 * server involved. The fixture wakes a new component and clears the recorded events; a test then
 * calls a SendEvent method and looks at two results. One is the captured log line, which shows the
 * parameters as the caller passed them, and the other is the recorded event, which holds only
 * those that could be converted. The final test stands apart and covers the dictionary text used
 * in such log lines.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/services/FirebaseManager.h"

using namespace tallowen;
using platform::AnalyticsParameter;

namespace {
struct FirebaseFixture : ::testing::Test {
    FirebaseManager* fm = nullptr;
    void SetUp() override {
        fm = GameObject::Create("FirebaseManager")->AddComponent<FirebaseManager>();
        platform::Analytics::ClearEvents();
    }
    platform::AnalyticsEvent Last() const {
        auto events = platform::Analytics::Events();
        EXPECT_FALSE(events.empty());
        // EXPECT_FALSE reports a failure but does not stop, so the empty case needs its own return
        // to avoid calling back() on an empty list.
        return events.empty() ? platform::AnalyticsEvent{} : events.back();
    }
};
}  // namespace

TEST_F(FirebaseFixture, InstanceIsTheComponentThatWokeLast) {
    EXPECT_EQ(FirebaseManager::Instance(), fm);
    // A later component takes over as the instance and the earlier one is not kept in its place.
    auto* second = GameObject::Create("Second")->AddComponent<FirebaseManager>();
    EXPECT_EQ(FirebaseManager::Instance(), second);
}

TEST_F(FirebaseFixture, LevelStartNamesTheKindOfMatch) {
    LogCapture log;
    fm->SendEvent_LevelStart(true);
    EXPECT_TRUE(log.Has("FirebaseManager: SendEvent_Internal level_start {game_type=bot}"));
    auto e = Last();
    EXPECT_EQ(e.name, "level_start");
    EXPECT_EQ(e.parameters, (std::vector{AnalyticsParameter::Text("game_type", "bot")}));
    fm->SendEvent_LevelStart(false);
    EXPECT_TRUE(log.Has("FirebaseManager: SendEvent_Internal level_start {game_type=2player}"));
}

TEST_F(FirebaseFixture, EventsWithoutParametersGoOutByNameAlone) {
    LogCapture log;
    fm->SendEvent_CustomizeClick();
    EXPECT_TRUE(log.Has("FirebaseManager: SendEvent_Internal customize_click"));
    // The flag tells an event sent by name alone from one sent with an empty parameter list; the
    // parameters themselves look the same in both cases.
    EXPECT_FALSE(Last().withParameters);
}

TEST_F(FirebaseFixture, EmptyDictionaryStillUsesTheParameterOperation) {
    LogCapture log;
    fm->SendEvent_AdClicked({});
    EXPECT_TRUE(log.Has("FirebaseManager: SendEvent_Internal ad_clicked {}"));
    EXPECT_TRUE(Last().withParameters);
    EXPECT_TRUE(Last().parameters.empty());
}

TEST_F(FirebaseFixture, ConversionKeepsOnlyExactSupportedTypesInOrder) {
    AnalyticsParameters p;
    p.Set("text", "hello");
    p.Set("int32", int32_t{7});
    // Does not fit in 32 bits, so it would come out changed if the conversion narrowed it.
    p.Set("long", int64_t{-9000000000});
    p.Set("null", std::any());
    p.Set("float", 1.5f);
    p.Set("double", 0.25);
    p.Set("yes", true);
    p.Set("no", false);
    p.Set("nested", nlohmann::json::object({{"a", 1}}));
    p.Set("list", nlohmann::json::array({1, 2}));
    p.Set("nullptr", nullptr);
    LogCapture log;
    fm->SendEvent_AdImpression(p);
    // Five of the eleven entries survive, in the order they were set. Booleans become the integers
    // 1 and 0, while a 32-bit integer or a float is dropped and not widened.
    EXPECT_EQ(Last().parameters,
              (std::vector{AnalyticsParameter::Text("text", "hello"),
                           AnalyticsParameter::Integer("long", -9000000000),
                           AnalyticsParameter::Double("double", 0.25), AnalyticsParameter::Integer("yes", 1),
                           AnalyticsParameter::Integer("no", 0)}));
    // One error for each dropped entry: int32, null, float, nested, list and nullptr.
    EXPECT_EQ(log.Count("FirebaseManager: Unsupported type in the keyvalue pair"), 6);
    for (auto& e : log.Entries())
        if (e.text == "FirebaseManager: Unsupported type in the keyvalue pair") {
            EXPECT_EQ(e.level, LogLevel::Error);
        }
    // The log line shows everything the caller passed, converted or not.
    EXPECT_TRUE(
        log.Has("FirebaseManager: SendEvent_Internal ad_impression "
                "{text=hello,int32=7,long=-9000000000,null=,float=1.5,double=0.25,yes=True,no=False,"
                "nested={\"a\":1},list=[1,2],nullptr=}"));
}

TEST_F(FirebaseFixture, AllUnsupportedStillSendsTheEvent) {
    AnalyticsParameters p;
    p.Set("a", 1);  // a plain int is 32-bit
    fm->SendEvent_AdImpression(p);
    // Losing every parameter does not cancel the event; it goes out with an empty list.
    EXPECT_EQ(Last().name, "ad_impression");
    EXPECT_TRUE(Last().withParameters);
    EXPECT_TRUE(Last().parameters.empty());
}

TEST_F(FirebaseFixture, FixedKeyEventsBuildTheirParametersInOrder) {
    LogCapture log;
    fm->SendEvent_CustomizeApply("Color", "Ocean");
    EXPECT_TRUE(log.Has(
        "FirebaseManager: SendEvent_Internal customize_apply {variant_type=Color,variant_name=Ocean}"));
    fm->SendEvent_LevelEnd(12.5);
    // The level time stays a number, where the other fixed keys here carry text.
    EXPECT_EQ(Last().parameters, (std::vector{AnalyticsParameter::Double("level_time", 12.5)}));
    fm->SendEvent_ShowUpdateAvailable("161");
    EXPECT_TRUE(log.Has("FirebaseManager: SendEvent_Internal show_update {version=161}"));
    fm->SendEvent_ShareGamelink("");
    EXPECT_TRUE(log.Has("FirebaseManager: SendEvent_Internal share_gamelink {target=}"));
    fm->SendEvent_NotificationPrompt("end_game");
    EXPECT_EQ(Last().parameters, (std::vector{AnalyticsParameter::Text("source", "end_game")}));
}

TEST(DictionaryDebugString, WritesKeysAndValuesOfAnyType) {
    Dictionary<int, std::string> d;
    EXPECT_EQ(DictionaryExtensionsClass::ToDebugString(d), "{}");
    d.Set(2, "b");
    d.Set(1, "a");
    d.Set(2, "c");  // an existing key keeps its place
    // Entries keep insertion order and are not sorted by key: 2 was set first and stays first when
    // its value changes from b to c.
    EXPECT_EQ(DictionaryExtensionsClass::ToDebugString(d), "{2=c,1=a}");
    Dictionary<std::string, double> times{{"firebase", 0.1}, {"total_times", 2.0}};
    // A whole double is written without a decimal part, so 2.0 becomes 2.
    EXPECT_EQ(DictionaryExtensionsClass::ToDebugString(times), "{firebase=0.1,total_times=2}");
}
