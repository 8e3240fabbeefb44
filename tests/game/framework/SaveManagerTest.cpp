/*
 * Pins down how SaveManager keeps its named, typed variables in step with Preferences. A name has
 * to be registered before use; after that, writes go to memory and to the preference, and reads go
 * back to the preference and refresh memory. The tests watch three places at once: the component's
 * variables(), the stored preference and the log lines, whose exact text is part of what is
 * checked. Later launches are acted out by closing the preferences and waking a new component.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "game/StoreTestSupport.h"
#include "game/framework/SaveManager.h"

using namespace tallowen;
using engine::LogCapture;
using engine::Preferences;

namespace {

class SaveManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::RemovePreferencesFile();
        store = NewRun();
    }
    void TearDown() override { test::RemovePreferencesFile(); }

    // A later run: the store file closed and opened again, a new component woken.
    static SaveManager* NewRun() {
        // Closing first makes the next access read the file again, so a later run sees what was
        // really saved and not what was left in memory.
        Preferences::Close();
        if (SaveManager::Instance()) Object::Destroy(SaveManager::Instance()->gameObject());
        engine::Engine::Step(0.016);
        auto* s = GameObject::Create("SaveManager")->AddComponent<SaveManager>();
        // Waking the component is what binds Instance(); a failure here means that the old store
        // still held the place.
        EXPECT_EQ(SaveManager::Instance(), s);
        return s;
    }

    // The component of the latest run. A test that calls NewRun must assign the result here,
    // because the previous component has been destroyed.
    SaveManager* store = nullptr;
};

}  // namespace

TEST_F(SaveManagerTest, FirstRunStoresTheDefaultAndALaterRunKeepsWhatWasStored) {
    LogCapture log;
    store->RegisterSaveVariable_Int("sound_on", 1);
    // On a first run the default goes through the same write as any later value, so it logs the
    // line and reaches the preference at once.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"SaveManager: _setValue - ( name sound_on, value 1 )"});
    EXPECT_EQ(Preferences::GetInt("sound_on", -1), 1);
    EXPECT_EQ(store->GetValue_Int("sound_on"), 1);
    store->SetValue("sound_on", 0);
    store->RegisterSaveVariable_String("selected_theme", "{}");
    store->SetValue("selected_theme", "blue");

    store = NewRun();
    // The default 1 is given again, but the stored 0 wins; the default counts only where nothing
    // is stored yet.
    store->RegisterSaveVariable_Int("sound_on", 1);
    store->RegisterSaveVariable_String("selected_theme", "{}");
    EXPECT_EQ(store->GetValue_Int("sound_on"), 0);
    EXPECT_EQ(store->GetValue_String("selected_theme"), "blue");
}

TEST_F(SaveManagerTest, RegisteringANameAgainChangesNothing) {
    store->RegisterSaveVariable_Int("PlayCount", 3);
    LogCapture log;
    store->RegisterSaveVariable_Int("PlayCount", 9);
    store->RegisterSaveVariable_String("PlayCount", "x");
    store->RegisterSaveVariable_Float("PlayCount", 1.5f);
    // No line at all means that the later registrations wrote nothing, whether the type was the
    // same or another.
    EXPECT_TRUE(log.Texts().empty());
    ASSERT_EQ(store->variables().size(), 1u);
    EXPECT_EQ(store->variables()[0].second.type, SaveVariableType::INT);
    EXPECT_EQ(store->GetValue_Int("PlayCount"), 3);
}

TEST_F(SaveManagerTest, IncrementsWrapAroundAndAreWrittenThrough) {
    struct Case {
        int32_t start, delta, expected;
    };
    // Sums wrap modulo 2^32: INT_MAX + INT_MAX is 4294967294, which reads as -2 in 32 bits. Plain
    // signed overflow would be undefined in C++, so the addition must not rely on it.
    for (auto c : std::vector<Case>{
             {INT_MAX, 1, INT_MIN}, {INT_MIN, -1, INT_MAX}, {41, 1, 42}, {INT_MAX, INT_MAX, -2}}) {
        SCOPED_TRACE(c.start);
        // Takes effect in the first pass only; later passes find n registered, so SetValue has to
        // bring in the start value.
        store->RegisterSaveVariable_Int("n", 0);
        store->SetValue("n", c.start);
        LogCapture log;
        store->IncrementValue("n", c.delta);
        EXPECT_TRUE(log.Has("SaveManager: _setValue - ( name n, value " + std::to_string(c.expected) + " )"));
        EXPECT_EQ(Preferences::GetInt("n"), c.expected);
        EXPECT_EQ(store->GetValue_Int("n"), c.expected);
    }
    // 0.25, 0.5 and 0.75 are exact in binary, so both the printed text and the equality test are
    // exact.
    store->RegisterSaveVariable_Float("f", 0.25f);
    LogCapture log;
    store->IncrementValue("f", 0.5f);
    EXPECT_TRUE(log.Has("SaveManager: _setValue - ( name f, value 0.75 )"));
    EXPECT_EQ(Preferences::GetFloat("f"), 0.75f);
}

// The sum comes from memory, not from the preference, as the store is the only writer.
TEST_F(SaveManagerTest, IncrementStartsFromTheMemoryValue) {
    store->RegisterSaveVariable_Int("n", 5);
    Preferences::SetInt("n", 100);
    store->IncrementValue("n", 1);
    // 5 + 1 gives 6; starting from the preference would give 101.
    EXPECT_EQ(Preferences::GetInt("n"), 6);
}

TEST_F(SaveManagerTest, ReadsGoBackToThePreferencesAndWriteBack) {
    store->RegisterSaveVariable_Int("n", 5);
    store->RegisterSaveVariable_Float("f", 1.5f);
    store->RegisterSaveVariable_String("s", "text");

    Preferences::SetInt("n", 9);  // someone else wrote it: the read sees it and memory follows
    LogCapture log;
    EXPECT_EQ(store->GetValue_Int("n"), 9);
    // A read logs a _setValue line too, because it stores what it has just read.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"SaveManager: _setValue - ( name n, value 9 )"});
    EXPECT_EQ(std::get<int32_t>(store->variables()[0].second.value), 9);

    // A vanished preference reads as the fallback, which then becomes the stored value.
    for (const char* key : {"n", "f", "s"}) Preferences::DeleteKey(key);
    // The registered default 5 is not used here: once registered, a missing key gives the type's
    // fallback, and the read writes that back, as the Preferences checks below show.
    EXPECT_EQ(store->GetValue_Int("n"), INT_MIN);
    EXPECT_EQ(store->GetValue_Float("f"), std::numeric_limits<float>::lowest());
    EXPECT_EQ(store->GetValue_String("s"), "-NA-");
    EXPECT_EQ(Preferences::GetInt("n"), INT_MIN);
    EXPECT_EQ(Preferences::GetFloat("f"), -3.4028235e38f);
    EXPECT_EQ(Preferences::GetString("s"), "-NA-");
    EXPECT_TRUE(log.Has("SaveManager: _setValue - ( name s, value -NA- )"));
}

TEST_F(SaveManagerTest, UnregisteredNamesLogTheMissingNameAndChangeNothing) {
    // One line serves all the calls below, and it names the lookup, not the method that was
    // called.
    const std::string missing = "SaveManager: ContainsVariable - ( name ghost ), does not exists";
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"SetValue", [&] { store->SetValue("ghost", 1); }},
        {"IncrementValue", [&] { store->IncrementValue("ghost", 1); }},
        {"GetValue_Int", [&] { EXPECT_EQ(store->GetValue_Int("ghost"), -2147483648); }},
        {"GetValue_Float", [&] { EXPECT_EQ(store->GetValue_Float("ghost"), -3.4028235e38f); }},
        {"GetValue_String", [&] { EXPECT_EQ(store->GetValue_String("ghost"), "-NA-"); }},
        {"UnregisterSaveVariable", [&] { EXPECT_FALSE(store->UnregisterSaveVariable("ghost")); }},
        {"Contains", [&] { EXPECT_FALSE(store->Contains("ghost", true)); }},
    };
    for (auto& [what, call] : calls) {
        SCOPED_TRACE(what);
        // A new capture for each call, so the comparison proves exactly one line per call and none
        // from the call before.
        LogCapture log;
        call();
        EXPECT_EQ(log.Texts(), std::vector<std::string>{missing});
        EXPECT_EQ(log.Entries()[0].level, engine::LogLevel::Error);
        EXPECT_FALSE(Preferences::HasKey("ghost"));
    }
    // The second argument decides whether a miss is logged; the answer is false either way.
    LogCapture quiet;
    EXPECT_FALSE(store->Contains("ghost", false));
    EXPECT_TRUE(quiet.Texts().empty());
}

TEST_F(SaveManagerTest, AWrongTypeFailsBeforeAnythingChanges) {
    store->RegisterSaveVariable_Int("n", 5);
    store->RegisterSaveVariable_String("s", "text");
    store->RegisterSaveVariable_Float("f", 1.5f);
    LogCapture log;
    // Types must match exactly, with no conversion: the text "7" does not become an int, and the
    // int 7 is refused for the float f.
    EXPECT_THROW(store->SetValue("n", "7"), SaveTypeException);
    EXPECT_THROW(store->SetValue("s", 7), SaveTypeException);
    EXPECT_THROW(store->SetValue("f", 7), SaveTypeException);
    EXPECT_THROW(store->IncrementValue("n", 1.0f), SaveTypeException);
    EXPECT_THROW(store->IncrementValue("f", 1), SaveTypeException);
    EXPECT_THROW(store->GetValue_String("n"), SaveTypeException);
    EXPECT_THROW(store->GetValue_Int("f"), SaveTypeException);
    // An empty log shows that the type check comes before any write; the checks below confirm it
    // for memory and for the preferences.
    EXPECT_TRUE(log.Texts().empty());
    EXPECT_EQ(std::get<int32_t>(store->variables()[0].second.value), 5);
    EXPECT_EQ(Preferences::GetInt("n"), 5);
    EXPECT_EQ(Preferences::GetString("s"), "text");
    EXPECT_EQ(Preferences::GetFloat("f"), 1.5f);

    // Incrementing a text is refused by its own line, whatever the delta.
    store->IncrementValue("s", 1);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{
                               "SaveManager: IncrementValue - ( name s ), does not support this type"});
    EXPECT_EQ(Preferences::GetString("s"), "text");
}

TEST_F(SaveManagerTest, ListingFollowsRegistrationOrder) {
    LogCapture log;
    store->PrintAll();
    // With nothing registered the two rulers follow each other directly, with no blank line
    // between.
    EXPECT_EQ(log.Texts().back(),
              "SaveManager: Printing all the "
              "values\n-------------------------------\n-------------------------------");

    // The names are out of alphabetical order on purpose, so a sorted listing would fail.
    store->RegisterSaveVariable_Int("zeta", 2);
    store->RegisterSaveVariable_String("alpha", "on the board");
    store->RegisterSaveVariable_Float("mid", 0.1f);
    store->PrintAll();
    EXPECT_EQ(
        log.Texts().back(),
        "SaveManager: Printing all the values\n-------------------------------\n"
        "Key zeta Value 2\nKey alpha Value on the board\nKey mid Value 0.1\n-------------------------------");

    // Unregistering keeps the stored value and the order of the rest.
    EXPECT_TRUE(store->UnregisterSaveVariable("zeta"));
    EXPECT_TRUE(log.Has("SaveManager: UnRegister SaveVariable - ( name zeta )"));
    EXPECT_FALSE(store->Contains("zeta", false));
    // Only the registration is dropped, so registering zeta again would find the 2 and not its
    // default.
    EXPECT_EQ(Preferences::GetInt("zeta"), 2);
    store->PrintAll();
    EXPECT_EQ(log.Texts().back(),
              "SaveManager: Printing all the values\n-------------------------------\n"
              "Key alpha Value on the board\nKey mid Value 0.1\n-------------------------------");
    EXPECT_EQ(store->GetValue_Float("mid"), 0.1f);
}

// A later run that finds a value of another type under a registered name (an older build, a hand
// edit) falls back to the default as before, says so once, and stores the default in its place.
TEST_F(SaveManagerTest, AStoredValueOfAnotherTypeFallsBackToTheDefaultWithOneLine) {
    // Written before NewRun, so the text passes through the file and is met by a store that has
    // nothing registered.
    Preferences::SetString("PlayCount", "abc");
    store = NewRun();
    LogCapture log;
    store->RegisterSaveVariable_Int("PlayCount", 0);
    EXPECT_EQ(store->GetValue_Int("PlayCount"), 0);
    EXPECT_EQ(store->GetValue_Int("PlayCount"), 0);
    // Registration meets 'abc', uses 0 and stores it, so the two reads that follow find a proper
    // int and have nothing to report.
    EXPECT_EQ(log.Count("Preferences: \"PlayCount\" holds 'abc', not a 32-bit int; using 0"), 1);
    // One write by the registration and one by each of the two reads.
    EXPECT_EQ(log.Count("SaveManager: _setValue - ( name PlayCount, value 0 )"), 3);
}

TEST_F(SaveManagerTest, AVeryLongTextIsCutInTheSetLineButStoredWhole) {
    const std::string theme(5000, 't');
    store->RegisterSaveVariable_String("selected_theme", "{}");
    LogCapture log;
    store->SetValue("selected_theme", theme);
    // The log line keeps the first 512 bytes and gives the full length of 5000; the cut must not
    // touch the stored value.
    EXPECT_TRUE(log.Has("SaveManager: _setValue - ( name selected_theme, value " + std::string(512, 't') +
                        "... (5000 bytes) )"));
    EXPECT_EQ(Preferences::GetString("selected_theme"), theme);
}
