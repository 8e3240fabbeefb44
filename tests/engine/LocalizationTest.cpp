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
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { Localization::Reset(); }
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
    Localization::SetCurrentLanguage("Français");
    EXPECT_EQ(Localization::Get("Hello"), "Hello");
    EXPECT_EQ(log.CountContaining("no text for 'Nope' in en"), 1);
    EXPECT_EQ(log.CountContaining("no text for 'Hello' in fr"), 1);
}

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

    EXPECT_FALSE(Localization::LoadFolder((dir / "absent").string()));
    EXPECT_EQ(Localization::Get("A"), "A");  // nothing loaded: keys show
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
    hidden->gameObject()->SetActive(false);
    EXPECT_TRUE(Localization::SetLanguageEverywhere("fr"));
    EXPECT_EQ(shown->text, "Jouer");
    EXPECT_EQ(hidden->text, "Play");
    hidden->gameObject()->SetActive(true);
    EXPECT_EQ(hidden->text, "Jouer");
}

// The shipped tables: at least three languages, and every one has exactly English's keys.
TEST(ShippedLocalization, EveryLanguageHasEveryKey) {
    Localization::Reset();
    auto codes = Localization::GetAllLanguageCodes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), "en");
    auto keysOf = [](const std::string& code) {
        std::ifstream in(Localization::DefaultFolder() + "/" + code + ".json");
        auto j = nlohmann::json::parse(in);
        std::set<std::string> keys;
        for (auto& [k, v] : j["texts"].items()) keys.insert(k);
        return keys;
    };
    auto english = keysOf("en");
    for (const char* k : {"Difficulty.Easy", "Difficulty.Normal", "Difficulty.Hard"})
        EXPECT_TRUE(english.count(k)) << k;
    for (auto& code : codes) EXPECT_EQ(keysOf(code), english) << code;
    Localization::Reset();
}
