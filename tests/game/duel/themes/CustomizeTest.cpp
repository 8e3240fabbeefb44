/*
 * Checks how Customize loads and saves the player's theme when the stored text is missing, empty,
 * unreadable, incomplete or valid. Most tests write a raw text into the preferences, start a log
 * capture, call LoadCustomization, and then compare the returned theme, the stored text and the
 * log lines. The log counts matter as much as the values, since they tell a silent load from one
 * that replaced and saved the theme. The preferences file is shared by all tests, so the fixture
 * removes it on both sides of each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "game/StoreTestSupport.h"
#include "game/duel/themes/Customize.h"
#include "game/framework/SaveHelper.h"
#include "game/framework/Utils.h"

using namespace tallowen;
using engine::LogCapture;

namespace {

class CustomizeTest : public ::testing::Test {
protected:
    // Loads nothing, so each test can put its own text in place first and appliedThemeObject is
    // still unset when the test begins.
    void SetUp() override {
        test::RemovePreferencesFile();
        GameObject::Create("SaveManager")->AddComponent<SaveManager>();
        SaveHelper::Init("");
        customize = GameObject::Create("Customize")->AddComponent<Customize>();
    }
    void TearDown() override { test::RemovePreferencesFile(); }

    // Takes any text, valid or not, so a test can store what Customize itself would not write.
    static void Save(const std::string& text) { SaveHelper::Set(SaveHelper::KEY_PLAYER_THEME, text); }
    // Reads the preferences directly instead of through SaveHelper, so the check sees what is
    // really stored and adds no line of the helper's own.
    static std::string Saved() { return engine::Preferences::GetString(SaveHelper::KEY_PLAYER_THEME); }

    Customize* customize = nullptr;
};

}  // namespace

TEST_F(CustomizeTest, FirstRunAppliesTheDefaultTheme) {
    LogCapture log;
    auto applied = customize->LoadCustomization();
    // The same record, not an equal copy: a change to the returned theme is a change to the
    // applied one.
    EXPECT_EQ(applied, customize->appliedThemeObject);
    EXPECT_EQ(applied->ToStoredJson(), SaveHelper::DefaultThemeValue);
    // With no key at all the default comes from the store, and Customize has nothing to repair or
    // write.
    EXPECT_EQ(log.CountContaining("Customize: saved"), 0);
    EXPECT_EQ(log.Entries().size(), 1u);  // only the store's read line
}

TEST_F(CustomizeTest, AnEmptySavedThemeIsReplacedByTheDefaultAndSaved) {
    // A key that exists with an empty text is a different case from a missing key: here the
    // default is written back.
    Save("");
    LogCapture log;
    auto applied = customize->LoadCustomization();
    EXPECT_TRUE(log.Has("Customize: using default, as saved theme is currupt"));
    EXPECT_TRUE(log.Has("Customize: saved " + SaveHelper::DefaultThemeValue));
    EXPECT_EQ(Saved(), SaveHelper::DefaultThemeValue);
    // Compared by text because GetDefaultThemeObject makes a new record on every call, so the
    // pointers differ.
    EXPECT_EQ(applied->ToCompactJson(), Customize::GetDefaultThemeObject()->ToCompactJson());
}

TEST_F(CustomizeTest, AnUnreadableSavedThemeIsReplacedByTheDefaultAndSaved) {
    for (const char* bad :
         {"{", "null", "not json at all", "[1,2]", R"({"type":"Color"})", R"({"bgColor":5})"}) {
        SCOPED_TRACE(bad);
        // Stored before the capture starts, so entry 0 is the read and not this write.
        Save(bad);
        LogCapture log;
        auto applied = customize->LoadCustomization();
        EXPECT_EQ(log.Count("Customize: using default, as saved theme could not be loaded"), 1);
        // Entry 0 is the store's read line, entry 1 this warning, and entry 2 the reason. A new
        // log line in between would shift these indexes.
        EXPECT_EQ(log.Entries()[1].level, engine::LogLevel::Warning);
        // The next line says why, with the text that was refused.
        ASSERT_GE(log.Entries().size(), 3u);
        // rfind with position 0 matches at the start of the line only. The reason after the colon
        // differs from text to text and is left open here.
        EXPECT_EQ(log.Entries()[2].text.rfind(
                      std::string("Customize: the saved theme ") + bad + " was refused: ", 0),
                  0u)
            << log.Entries()[2].text;
        EXPECT_EQ(Saved(), SaveHelper::DefaultThemeValue);
        EXPECT_EQ(applied->ToStoredJson(), SaveHelper::DefaultThemeValue);
    }
}

// FromStoredJson returns no record and no error for "null", so loading needs a reason of its own
// for that text.
TEST_F(CustomizeTest, TheRefusedReasonNamesWhatWasWrong) {
    struct Case {
        const char* saved;
        const char* reason;
    };
    for (const Case& c : {Case{"{", "the text is not JSON"}, Case{"[1,2]", "the text is not a JSON object"},
                          Case{"null", "it holds no theme"}}) {
        SCOPED_TRACE(c.saved);
        Save(c.saved);
        LogCapture log;
        customize->LoadCustomization();
        EXPECT_TRUE(
            log.Has(std::string("Customize: the saved theme ") + c.saved + " was refused: " + c.reason));
    }
}

TEST_F(CustomizeTest, AHugeSavedThemeIsCutInTheLogWithItsLength) {
    // One brace and 100000 blanks make the 100001 bytes named in the log. The brace is never
    // closed, so the text is refused and would be quoted in full if it weren't cut.
    const std::string huge = "{" + std::string(100000, ' ');
    Save(huge);
    LogCapture log;
    customize->LoadCustomization();
    for (const auto& line : log.Texts()) EXPECT_LT(line.size(), 1000u) << line.substr(0, 80);
    EXPECT_TRUE(log.Contains("... (100001 bytes)"));
}

// The three colours are missing in three ways: empty, null and not named at all. Each is filled
// from the default theme, while the names that were given stay.
TEST_F(CustomizeTest, MissingColoursAreFilledButNotSaved) {
    const std::string saved =
        R"({"type":1,"variantIndex":3,"themeName":"Night","variantName":"Moon","playerAColor":"","playerBColor":null})";
    Save(saved);
    LogCapture log;
    auto applied = customize->LoadCustomization();
    EXPECT_EQ(applied->variantName, "Moon");
    EXPECT_EQ(applied->playerAColor, "01acf8");
    EXPECT_EQ(applied->playerBColor, "f8331f");
    EXPECT_EQ(applied->bgColor, "83cc28");
    // The filling happens in memory only; the stored text keeps its gaps and is filled again on
    // the next load.
    EXPECT_EQ(Saved(), saved);
    EXPECT_EQ(log.CountContaining("Customize:"), 0);
}

TEST_F(CustomizeTest, ReadingAValidThemeTwiceWritesNothing) {
    auto theme = std::make_shared<ThemeVariantObject>();
    // The text names no type, so the record keeps the Color it was made with.
    theme->LoadFromJson(R"({"variantIndex":2,"themeName":"Sun","variantName":"Noon","playerAColor":"ffee00",)"
                        R"("playerBColor":"0011ff","bgColor":"222222"})");
    // Set directly, because _saveCustomization writes whatever is applied at that moment.
    customize->appliedThemeObject = theme;
    LogCapture log;
    customize->_saveCustomization();
    EXPECT_TRUE(log.Has("Customize: saved " + theme->ToStoredJson()));
    EXPECT_EQ(Saved(), theme->ToStoredJson());

    // Drops the line about the save, so the count of zero below speaks for the two loads alone.
    log.Reset();
    auto first = customize->LoadCustomization()->ToCompactJson();
    auto second = customize->LoadCustomization()->ToCompactJson();
    EXPECT_EQ(first, theme->ToCompactJson());
    // Loading what was saved gives the same theme each time, with no filling, no warning and no
    // second save.
    EXPECT_EQ(second, first);
    EXPECT_EQ(log.CountContaining("Customize:"), 0);
}

// What the board is painted from: a saved colour that isn't hexadecimal loads as it is and is
// painted with the default theme's colour for that place.
TEST_F(CustomizeTest, ANonHexadecimalSavedColourStillPaints) {
    Save(R"({"playerAColor":"01acf8","playerBColor":"f8331f","bgColor":"green!"})");
    auto applied = customize->LoadCustomization();
    EXPECT_EQ(applied->bgColor, "green!");
    // Started after the load, so the one warning counted below comes from asking for the
    // background colour.
    LogCapture log;
    EXPECT_EQ(applied->GetColor(ThemeColor::Background), Utils::GetColorFromHex("83cc28"));
    EXPECT_EQ(applied->GetColor(ThemeColor::PlayerA), Utils::GetColorFromHex("01acf8"));
    EXPECT_EQ(log.CountContaining("ThemeVariantObject: bgColor \"green!\" is not a colour"), 1);
}

TEST_F(CustomizeTest, NothingAppliedNothingSaved) {
    // Not a theme, just a marker: it would be replaced by the default if anything here loaded or
    // saved.
    Save("kept");
    LogCapture log;
    customize->_saveCustomization();
    EXPECT_TRUE(log.Has("Customize: no applied theme to save"));
    EXPECT_EQ(Saved(), "kept");
}
