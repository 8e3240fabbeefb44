/*
 * Checks the text forms of a theme record, the two readers that take them back, and the colours a
 * record gives for painting. The stored form has every member including name and hideFlags, and
 * FromStoredJson makes a new record from it. The compact form leaves those two out, serves as the
 * test for whether two themes are the same, and LoadFromJson reads it into an existing record. The
 * readers fail differently: one returns null with an error text for the caller, the other returns
 * false, logs once and leaves the record untouched.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/duel/themes/Customize.h"
#include "game/duel/themes/ThemeVariantObject.h"
#include "game/framework/SaveHelper.h"
#include "game/framework/Utils.h"

using namespace tallowen;
using engine::LogCapture;

namespace {

// Written out in full instead of built, so a change in member order, spacing or number form shows
// up. The name and hideFlags members must stay last, because the compact text is cut from this
// one.
const std::string kDefaultText =
    R"({"type":1,"variantIndex":0,"themeName":"Default","variantName":"Default","playerAColor":"01acf8",)"
    R"("playerBColor":"f8331f","bgColor":"83cc28","name":"","hideFlags":0})";

// Every member differs from a new record's value, so one that is lost in writing or reading can't
// go unnoticed. Each call returns a new record, which lets a test compare a changed one with a
// fresh one.
ThemeVariantObjectPtr Sample() {
    auto r = std::make_shared<ThemeVariantObject>();
    r->type = VariantType::Player_2D;
    r->variantIndex = 4;
    r->themeName = "Ocean";
    r->variantName = "Deep";
    r->playerAColor = "112233";
    r->playerBColor = "445566";
    r->bgColor = "778899ff";
    r->SetName("ocean_deep");
    r->hideFlags = 2;
    return r;
}

}  // namespace

TEST(ThemeVariantObjectTest, TheDefaultThemeTextByteForByte) {
    EXPECT_EQ(SaveHelper::DefaultThemeValue, kDefaultText);
    auto def = Customize::GetDefaultThemeObject();
    EXPECT_EQ(def->ToStoredJson(), kDefaultText);
    // The compact text is the stored text without its last two members.
    EXPECT_EQ(def->ToCompactJson(), kDefaultText.substr(0, kDefaultText.find(",\"name\"")) + "}");
    EXPECT_EQ(def->type, VariantType::Color);
    EXPECT_EQ(def->variantName, "Default");
    EXPECT_EQ(def->bgColor, "83cc28");
    EXPECT_NE(Customize::GetDefaultThemeObject(), def);  // a new record each time
}

TEST(ThemeVariantObjectTest, BothFormsOfARecordWithEveryMember) {
    auto r = Sample();
    EXPECT_EQ(
        r->ToCompactJson(),
        R"({"type":2,"variantIndex":4,"themeName":"Ocean","variantName":"Deep","playerAColor":"112233",)"
        R"("playerBColor":"445566","bgColor":"778899ff"})");
    EXPECT_EQ(
        r->ToStoredJson(),
        R"({"type":2,"variantIndex":4,"themeName":"Ocean","variantName":"Deep","playerAColor":"112233",)"
        R"("playerBColor":"445566","bgColor":"778899ff","name":"ocean_deep","hideFlags":2})");

    // Texts without a value: null in the stored form, an empty text in the compact one.
    ThemeVariantObject blank;
    EXPECT_EQ(blank.ToStoredJson(),
              R"({"type":1,"variantIndex":0,"themeName":null,"variantName":null,"playerAColor":null,)"
              R"("playerBColor":null,"bgColor":null,"name":"","hideFlags":0})");
    EXPECT_EQ(
        blank.ToCompactJson(),
        R"({"type":1,"variantIndex":0,"themeName":"","variantName":"","playerAColor":"","playerBColor":"","bgColor":""})");

    // Standard escapes; UTF-8 kept as it is.
    blank.themeName = "say \"hi\"\\\n\tné";
    EXPECT_NE(blank.ToCompactJson().find(R"("themeName":"say \"hi\"\\\n\tné")"), std::string::npos);
    // The stored form is read back, so the escapes are undone as well as written.
    auto back = ThemeVariantObject::FromStoredJson(blank.ToStoredJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->themeName, blank.themeName);
    // A null in the text comes back as no value, not as an empty text, so the stored form keeps
    // the two apart.
    EXPECT_FALSE(back->bgColor.has_value());
}

TEST(ThemeVariantObjectTest, TheStoredReaderMakesANewRecordFromWhatTheTextNames) {
    auto r = ThemeVariantObject::FromStoredJson(Sample()->ToStoredJson());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ToStoredJson(), Sample()->ToStoredJson());  // name and hideFlags included

    // Missing members keep a new record's values; unknown ones are ignored; order does not matter.
    std::string error = "stale";
    // Also shows that a successful read clears the error text left from before, and that blanks
    // around the object are allowed.
    r = ThemeVariantObject::FromStoredJson(R"( {"extra":{"x":[1,2]},"bgColor":"000000","variantIndex":-3} )",
                                           &error);
    ASSERT_TRUE(r);
    EXPECT_EQ(error, "");
    EXPECT_EQ(r->type, VariantType::Color);
    EXPECT_EQ(r->variantIndex, -3);
    EXPECT_EQ(r->bgColor, "000000");
    EXPECT_FALSE(r->playerAColor.has_value());
    EXPECT_EQ(r->name(), "");

    // No record, and no error: nothing to read.
    for (const char* none : {"", "   ", "null", " null\n"}) {
        SCOPED_TRACE(none);
        // Null alone doesn't mean failure. A caller has to look at the error text to tell nothing
        // to read from bad text.
        EXPECT_EQ(ThemeVariantObject::FromStoredJson(none, &error), nullptr);
        EXPECT_EQ(error, "");
    }
    // Errors for the caller.
    for (const char* bad :
         {"{", "not json", "[1]", "\"text\"", "7", R"({"type":1} trailing)", R"({"type":"Color"})",
          R"({"type":7})", R"({"type":-1})", R"({"type":null})", R"({"variantIndex":1.5})",
          R"({"variantIndex":2147483648})", R"({"variantIndex":18446744073709551615})", R"({"themeName":5})",
          R"({"bgColor":["83cc28"]})", R"({"hideFlags":"0"})", R"({"name":1})"}) {
        SCOPED_TRACE(bad);
        // The type must be a number of a known value, not a name, and null won't do. The index
        // must be whole and fit an int: 2147483648 is one more than the largest, and
        // 18446744073709551615 is the largest unsigned 64-bit number, which must not wrap to -1.
        EXPECT_EQ(ThemeVariantObject::FromStoredJson(bad, &error), nullptr);
        EXPECT_NE(error, "");
    }
    // Leading blanks and absent members are both accepted above, so it is the length of 70002
    // characters that gets this text refused.
    EXPECT_EQ(ThemeVariantObject::FromStoredJson(std::string(70000, ' ') + "{}", &error), nullptr);
    EXPECT_NE(error, "");
}

TEST(ThemeVariantObjectTest, TheCompactReaderOverwritesOnlyWhatIsPresent) {
    // Starts from a full record to show the three outcomes: a named member is overwritten, a null
    // clears the text, and an absent one such as variantName stays. The name and hideFlags in the
    // text are passed over, because the compact form doesn't own them.
    auto r = Sample();
    ASSERT_TRUE(r->LoadFromJson(
        R"({"bgColor":"000000","type":5,"name":"other","hideFlags":9,"extra":true,"themeName":null})"));
    EXPECT_EQ(r->bgColor, "000000");
    EXPECT_EQ(r->type, VariantType::Environment_3D);
    EXPECT_FALSE(r->themeName.has_value());
    EXPECT_EQ(r->variantName, "Deep");
    EXPECT_EQ(r->name(), "ocean_deep");
    EXPECT_EQ(r->hideFlags, 2);

    // The default text read by the compact reader is the default record.
    ThemeVariantObject d;
    // The stored text is accepted here as well; its two extra members are simply ignored.
    ASSERT_TRUE(d.LoadFromJson(kDefaultText));
    EXPECT_EQ(d.ToCompactJson(), Customize::GetDefaultThemeObject()->ToCompactJson());

    // Bad text changes nothing, not even the members that came before the bad one.
    for (const char* bad :
         {"", "{", "null", "[]", R"({"bgColor":"000000","variantIndex":"1"})", R"({"type":99})"}) {
        SCOPED_TRACE(bad);
        auto before = Sample();
        LogCapture log;
        // An empty text and "null" count as failures here, unlike in the stored reader, where they
        // mean that there is no record.
        EXPECT_FALSE(before->LoadFromJson(bad));
        EXPECT_EQ(before->ToStoredJson(), Sample()->ToStoredJson());
        EXPECT_EQ(log.CountContaining("ThemeVariantObject: could not read theme JSON"), 1);
    }
}

TEST(ThemeVariantObjectTest, SameThemeMeansEqualCompactText) {
    auto a = Sample(), b = Sample();
    // Name and hideFlags belong to the object and not to the theme, so changing them keeps the
    // compact text equal.
    b->SetName("another object");
    b->hideFlags = 0;
    EXPECT_EQ(a->ToCompactJson(), b->ToCompactJson());
    // One change for each of the seven compact members. Colours are compared as text, so 778899
    // and 778899ff count as different themes.
    const std::vector<std::function<void(ThemeVariantObject&)>> changes = {
        [](auto& r) { r.type = VariantType::Color; }, [](auto& r) { r.variantIndex = 5; },
        [](auto& r) { r.themeName = "Sea"; },         [](auto& r) { r.variantName = ""; },
        [](auto& r) { r.playerAColor = "112234"; },   [](auto& r) { r.playerBColor = "445567"; },
        [](auto& r) { r.bgColor = "778899"; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        // A fresh sample each round, so every change is judged alone.
        auto c = Sample();
        changes[i](*c);
        EXPECT_NE(a->ToCompactJson(), c->ToCompactJson());
    }
}

TEST(ThemeVariantObjectTest, ColoursForPaintingFallBackToTheDefaultsPlace) {
    auto r = Sample();
    r->playerAColor = "01ACF880";
    // Upper case and a fourth pair for alpha are accepted: 01, AC, F8 and 80 are 1, 172, 248 and
    // 128 out of 255.
    EXPECT_EQ(r->GetColor(ThemeColor::PlayerA), Color(1 / 255.f, 172 / 255.f, 248 / 255.f, 128 / 255.f));

    struct Case {
        std::optional<std::string> text;
        ThemeColor which;
        Color expected;  // the default theme's colour for that place
    };
    // Four ways to be no colour: letters outside hexadecimal, a leading #, three digits, and no
    // value at all. Between them they cover all three places, so a fallback taken from the wrong
    // place would show.
    const std::vector<Case> cases = {
        {std::string("zz0000"), ThemeColor::Background, Utils::GetColorFromHex("83cc28")},
        {std::string("#01acf8"), ThemeColor::PlayerA, Utils::GetColorFromHex("01acf8")},
        {std::string("abc"), ThemeColor::PlayerB, Utils::GetColorFromHex("f8331f")},
        {std::nullopt, ThemeColor::Background, Utils::GetColorFromHex("83cc28")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)"));
        // ColorText gives access to the member itself, so the assignment changes the record that
        // GetColor reads next.
        r->ColorText(c.which) = c.text;
        LogCapture log;
        EXPECT_EQ(r->GetColor(c.which), c.expected);
        // Exactly one warning for each call; the test stops here if there is none, because the
        // next line reads entry 0.
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].level, engine::LogLevel::Warning);
        EXPECT_TRUE(log.Contains("using the default"));
    }
    LogCapture log;
    // The warning has to name both the member and the text that was refused, so the bad value can
    // be found in a saved theme.
    r->bgColor = "zz0000";
    r->GetColor(ThemeColor::Background);
    EXPECT_EQ(log.Texts()[0].rfind("ThemeVariantObject: bgColor \"zz0000\" is not a colour", 0), 0u)
        << log.Texts()[0];
}

TEST(ThemeVariantObjectTest, VariantTypeNames) {
    EXPECT_EQ(ToString(VariantType::None), "None");
    EXPECT_EQ(ToString(VariantType::Color), "Color");
    EXPECT_EQ(ToString(VariantType::Player_2D), "Player_2D");
    EXPECT_EQ(ToString(VariantType::Environment_3D), "Environment_3D");
    EXPECT_EQ(ToString(VariantType::Max), "Max");
    // Both text forms hold the type as a number, so these values must not shift, or saved themes
    // would come back as another type.
    EXPECT_EQ(static_cast<int>(VariantType::Environment_2D), 4);
}
