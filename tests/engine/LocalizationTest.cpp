/*
 * Checks how language tables are loaded, looked up and switched through the static Localization
 * functions, whose state is shared by all callers and so has to be reset between cases. The folder
 * tests write a languages.json listing codes plus one file per code, load that folder, then read
 * texts and log messages back. A LogCapture is set up before the calls whose messages it counts.
 * The parameterised test hands one file body to both the engine and nlohmann::json and demands the
 * same outcome. The closing test leaves the scratch folder alone and compares the shipped tables
 * with each other.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Localization.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/Text.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
struct LocalizationFolder : ::testing::Test {
    fs::path dir = fs::path(Application::dataFolder()) / "loc";
    void SetUp() override {
        // The folder has the same path for every case, so it is emptied first; otherwise a
        // language file written by an earlier case could still be found.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { Localization::Reset(); }
    // The temporary stream closes at the end of the statement, so the body is on disk before a
    // following LoadFolder. Writing a name again replaces the old content, which the language list
    // test relies on.
    void Write(const std::string& name, const std::string& body) { std::ofstream(dir / name) << body; }
};
}  // namespace

TEST_F(LocalizationFolder, MissingKeyShowsTheKeyAndWarnsOncePerLanguage) {
    Write("languages.json", R"({"languages": ["en", "fr"]})");
    Write("en.json", R"({"name": "English", "texts": {"Hello": "Hello"}})");
    Write("fr.json", R"({"name": "Français", "texts": {}})");
    ASSERT_TRUE(Localization::LoadFolder(dir.string()));
    LogCapture log;
    EXPECT_EQ(Localization::Get("Nope"), "Nope");
    EXPECT_EQ(Localization::Get("Nope"), "Nope");
    // The switch is made by display name here, while other cases pass a code such as "xx"; both
    // forms are accepted.
    Localization::SetCurrentLanguage("Français");
    // The key and the English text are the same word, so this value alone does not tell where it
    // came from. The warning counted for fr below shows that the French lookup missed.
    EXPECT_EQ(Localization::Get("Hello"), "Hello");
    EXPECT_EQ(log.CountContaining("no text for 'Nope' in en"), 1);
    EXPECT_EQ(log.CountContaining("no text for 'Hello' in fr"), 1);
}

// Of the four listed codes two survive: "xx" fails to parse and "../etc" is refused as a code.
// German stays although its "B" is a number, because one bad entry does not cost the whole table.
TEST_F(LocalizationFolder, BrokenFilesAreSkippedWithAnErrorAndUnsafeCodesIgnored) {
    Write("languages.json", R"({"languages": ["en", "xx", "../etc", "de"]})");
    Write("en.json", R"({"name": "English", "texts": {"A": "a"}})");
    Write("xx.json", "{not json");
    Write("de.json", R"({"name": "Deutsch", "texts": {"A": "ä", "B": 3}})");
    LogCapture log;
    ASSERT_TRUE(Localization::LoadFolder(dir.string()));
    EXPECT_EQ(Localization::GetAllLanguages(), (std::vector<std::string>{"English", "Deutsch"}));
    EXPECT_TRUE(log.Contains("xx.json"));
    EXPECT_TRUE(log.Contains("not a plain code"));
    EXPECT_FALSE(Localization::SetCurrentLanguage("Klingon"));
    EXPECT_EQ(Localization::currentLanguage(), "English");

    // A failed load does not fall back on the tables loaded before it: "A" had the text "a" in
    // English and now comes back as the key.
    EXPECT_FALSE(Localization::LoadFolder((dir / "absent").string()));
    EXPECT_EQ(Localization::Get("A"), "A");  // nothing loaded: keys show
}

TEST_F(LocalizationFolder, ABrokenOtherLanguageIsReportedOnceAndTheCurrentOneStays) {
    Write("languages.json", R"({"languages": ["en", "fr", "de"]})");
    Write("en.json", R"({"name": "English", "texts": {"A": "a"}})");
    Write("fr.json", R"({"name": "Français", "texts": {"A": )");
    Write("de.json", R"({"name": "Deutsch", "texts": {"A": "ä"}})");
    LogCapture log;
    ASSERT_TRUE(Localization::LoadFolder(dir.string()));
    EXPECT_EQ(Localization::Get("A"), "a");
    // A refused switch returns false and changes nothing, so both the code and the texts remain
    // English.
    EXPECT_FALSE(Localization::SetLanguageEverywhere("fr"));
    EXPECT_EQ(Localization::currentLanguageCode(), "en");
    EXPECT_EQ(Localization::Get("A"), "a");
    EXPECT_EQ(Localization::GetAllLanguages(), (std::vector<std::string>{"English", "Deutsch"}));
    EXPECT_TRUE(Localization::SetCurrentLanguage("Deutsch"));
    EXPECT_EQ(Localization::Get("A"), "ä");
    // The count covers the load, the refused switch, the listing of names and the later switch to
    // German, so reporting the broken file again at any of these steps would fail here.
    EXPECT_EQ(log.CountContaining("fr.json"), 1);
}

TEST_F(LocalizationFolder, SettingEverywhereUpdatesEnabledLabelsAndInactiveOnesWhenShown) {
    Write("languages.json", R"({"languages": ["en", "fr"]})");
    Write("en.json", R"({"name": "English", "texts": {"Play": "Play"}})");
    Write("fr.json", R"({"name": "Français", "texts": {"Play": "Jouer"}})");
    ASSERT_TRUE(Localization::LoadFolder(dir.string()));
    auto make = [](const char* name) {
        auto* go = GameObject::CreateUI(name);
        auto* t = go->AddComponent<Text>();
        go->AddComponent<LocalizedText>()->SetKey("Play");
        return t;
    };
    Text* shown = make("Shown");
    Text* hidden = make("Hidden");
    // Hidden only after its key was set, so the label already holds the English text. The language
    // change passes it by, and becoming active again is what brings it up to date.
    hidden->gameObject()->SetActive(false);
    EXPECT_TRUE(Localization::SetLanguageEverywhere("fr"));
    EXPECT_EQ(shown->text, "Jouer");
    EXPECT_EQ(hidden->text, "Play");
    hidden->gameObject()->SetActive(true);
    EXPECT_EQ(hidden->text, "Jouer");
}

// The tables are read by a reader of the game's own, not a general JSON library: whatever it makes of
// a language file must be what a standard JSON reader makes of it, broken files included.
struct FileCase {
    // Becomes the last part of the test's name, so it must be unique and use only letters, digits
    // and underscores.
    const char* name;
    std::string body;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of FileCase. It
// prints the short name in place of a body that can run to thousands of brackets.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds only GetParam. TestWithParam would bring in a second ::testing::Test
// base beside the one from LocalizationFolder.
struct LanguageFileReading : LocalizationFolder, ::testing::WithParamInterface<FileCase> {};

TEST_P(LanguageFileReading, ReadsWhatAStandardReaderReads) {
    const std::string& body = GetParam().body;
    Write("languages.json", R"({"languages": ["en", "xx"]})");
    // A sound English table gives the engine a language to stay on when the body under test is
    // refused.
    Write("en.json", R"({"name": "English", "texts": {}})");
    Write("xx.json", body);
    LogCapture log;
    ASSERT_TRUE(Localization::LoadFolder(dir.string()));

    // With exceptions turned off, a syntax error yields a discarded value, which the next check
    // turns into "not a table".
    auto j = nlohmann::json::parse(body, nullptr, false);
    // The order matters: contains comes before each j[...] because indexing a non-const object
    // with an absent key would insert a null member.
    bool table = !j.is_discarded() && j.is_object() && j.contains("name") && j["name"].is_string() &&
                 j.contains("texts") && j["texts"].is_object();
    ASSERT_EQ(Localization::SetCurrentLanguage("xx"), table);
    if (!table) {
        EXPECT_TRUE(log.Contains("skipping " + (dir / "xx.json").string() + ": not a language table"));
        EXPECT_EQ(Localization::currentLanguageCode(), "en");
        return;
    }
    EXPECT_EQ(Localization::currentLanguage(), j["name"].get<std::string>());
    for (auto& [key, value] : j["texts"].items()) {
        SCOPED_TRACE(key);
        if (value.is_string()) {
            EXPECT_EQ(Localization::Get(key), value.get<std::string>());
        } else {
            // For a repeated key the last value decides. In {"k": "1", "k": 2} the number wins, so
            // "k" must be absent and reported once, while {"j": 3, "j": "x"} must read "x".
            EXPECT_FALSE(Localization::Has(key));
            EXPECT_EQ(log.CountContaining("xx text for '" + key + "' is not a text"), 1);
        }
    }
    EXPECT_FALSE(Localization::Has("absent"));
}

// Wraps inner in depth pairs of brackets, so Nested(2, "1") gives [[1]]. The depth must not be
// negative, since the cast would turn it into a huge length.
std::string Nested(int depth, const std::string& inner) {
    return std::string(static_cast<size_t>(depth), '[') + inner +
           std::string(static_cast<size_t>(depth), ']');
}

// No case states its expected result; the nlohmann parse decides it, so a new case needs only a
// name and a body. Bodies with raw bytes or a real tab use ordinary literals, because a raw
// literal would keep the backslash. The split after \xA7 in "raw_utf8" stops the following "a"
// from being read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Files, LanguageFileReading,
    ::testing::Values(
        FileCase{"plain", R"({"name": "X", "texts": {"a": "b", "empty": ""}})"},
        FileCase{"escapes",
                 R"({"name": "\"Q\"", "texts": {"e": "\\ \/ \b\f\n\r\t \u00e9\u20AC\ud83d\ude00 \u0000z"}})"},
        FileCase{"raw_utf8",
                 "{\"name\": \"Fran\xC3\xA7"
                 "ais\", \"texts\": {\"k\xE2\x82\xAC\": \"\xF0\x9F\x98\x80\x7F\"}}"},
        FileCase{"byte_order_mark", "\xEF\xBB\xBF{\"name\": \"B\", \"texts\": {\"a\": \"b\"}}"},
        FileCase{"repeated_keys_keep_the_last",
                 R"({"name": "A", "name": "B", "texts": {"k": "1", "k": 2, "j": 3, "j": "x"}})"},
        FileCase{"repeated_texts_keep_the_last",
                 R"({"texts": {"a": "1"}, "name": "N", "texts": {"b": "2"}})"},
        FileCase{"other_values_are_passed_over",
                 R"( { "meta" : {"a": [1, 2.5e-3, -0, 1E+2, true, false, null, {"b": [], "c": {}}]},
                       "name": "N", "texts": {"n": [{"x": {}}], "t": true, "s": "ok"} } )"},
        FileCase{"deep_nesting_passed_over",
                 "{\"name\": \"D\", \"deep\": " + Nested(20000, "1") + ", \"texts\": {\"a\": \"b\"}}"},
        FileCase{"deep_nesting_unclosed", "{\"name\": \"D\", \"deep\": " + std::string(20000, '[')},
        FileCase{"name_not_a_text", R"({"name": 3, "texts": {}})"},
        FileCase{"texts_not_an_object", R"({"name": "N", "texts": ["a"]})"},
        FileCase{"no_texts", R"({"name": "N"})"},
        FileCase{"top_level_array", R"([{"name": "N", "texts": {}}])"}, FileCase{"empty_file", ""},
        FileCase{"trailing_value", R"({"name": "N", "texts": {}} {})"},
        FileCase{"trailing_comma", R"({"name": "N", "texts": {"a": "b",}})"},
        FileCase{"missing_colon", R"({"name" "N", "texts": {}})"},
        FileCase{"single_quotes", R"({'name': 'N', "texts": {}})"},
        FileCase{"unclosed_string", R"({"name": "N, "texts": {}})"},
        FileCase{"lone_low_surrogate", R"({"name": "\udc00", "texts": {}})"},
        FileCase{"high_surrogate_alone", R"({"name": "\ud800x", "texts": {}})"},
        FileCase{"bad_escape", R"({"name": "\x41", "texts": {}})"},
        FileCase{"short_unicode_escape", R"({"name": "\u12", "texts": {}})"},
        FileCase{"raw_control_character", "{\"name\": \"a\tb\", \"texts\": {}}"},
        FileCase{"overlong_utf8", "{\"name\": \"\xC0\x80\", \"texts\": {}}"},
        FileCase{"utf8_surrogate", "{\"name\": \"\xED\xA0\x80\", \"texts\": {}}"},
        FileCase{"utf8_past_the_last_character", "{\"name\": \"\xF4\x90\x80\x80\", \"texts\": {}}"},
        FileCase{"utf8_cut_short", "{\"name\": \"\xE2\x82\", \"texts\": {}}"},
        FileCase{"leading_zero", R"({"name": "N", "n": 01, "texts": {}})"},
        FileCase{"bare_minus", R"({"name": "N", "n": -, "texts": {}})"},
        FileCase{"fraction_without_digits", R"({"name": "N", "n": 1., "texts": {}})"},
        FileCase{"misspelt_word", R"({"name": "N", "n": tru, "texts": {}})"}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST_F(LocalizationFolder, ABrokenLanguageListIsRefused) {
    // The English file is sound, so a refusal can only come from the list itself.
    Write("en.json", R"({"name": "English", "texts": {"A": "a"}})");
    for (const char* list : {R"({"languages": "en"})", R"({"languages": ["en"]} x)", R"({"languages": ["en")",
                             R"({"langs": ["en"]})"}) {
        SCOPED_TRACE(list);
        Write("languages.json", list);
        // A fresh capture for each list keeps the message of an earlier one from satisfying the
        // check.
        LogCapture log;
        EXPECT_FALSE(Localization::LoadFolder(dir.string()));
        EXPECT_TRUE(log.Contains("must be {\"languages\": [codes]}"));
    }
    Write("languages.json", R"({"languages": ["fr"], "languages": [7, "en"]})");  // the last one counts
    LogCapture log;
    ASSERT_TRUE(Localization::LoadFolder(dir.string()));
    // The 7 is dropped with one error and "en" is kept. Had the first "languages" counted, "en"
    // would not have been listed.
    EXPECT_EQ(Localization::GetAllLanguageCodes(), std::vector<std::string>{"en"});
    EXPECT_EQ(log.CountContaining("not a plain code"), 1);
}

// The shipped tables: at least three languages, and every one has exactly English's keys.
TEST(ShippedLocalization, EveryLanguageHasEveryKey) {
    // Drops whatever folder was loaded before; no LoadFolder follows, as this case is about the
    // default tables.
    Localization::Reset();
    auto codes = Localization::GetAllLanguageCodes();
    // This must stop the test on failure, because front() on an empty vector is undefined.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), "en");
    // Reads the file directly, without the engine's reader. A missing or malformed file makes
    // parse throw, which fails the test.
    auto keysOf = [](const std::string& code) {
        std::ifstream in(Localization::DefaultFolder() + "/" + code + ".json");
        auto j = nlohmann::json::parse(in);
        std::set<std::string> keys;
        for (auto& [k, v] : j["texts"].items()) keys.insert(k);
        return keys;
    };
    auto english = keysOf("en");
    // Named keys are checked first, since comparing sets alone would also pass if every table were
    // empty.
    for (const char* k : {"Difficulty.Easy", "Difficulty.Normal", "Difficulty.Hard"})
        EXPECT_TRUE(english.count(k)) << k;
    for (auto& code : codes) EXPECT_EQ(keysOf(code), english) << code;
    Localization::Reset();
}
