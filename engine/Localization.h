#pragma once
// Translated texts. Each language is a table of key -> text in assets/localization/<code>.json,
// read at run time from the assets folder (Application::assetsFolder());
// languages.json there lists the language codes in the order the game offers them. The first one
// listed is current until something else is chosen.
//
// A key the current language lacks reads as the key itself, with one warning per language and key.
// Labels that carry a LocalizedText follow the current language; SetLanguageEverywhere switches it
// and refreshes every one of them at once (inactive ones refresh when they are next enabled).
#include <string>
#include <vector>

namespace engine {

class Localization {
public:
    Localization() = delete;

    // Replaces every loaded table with those of `folder`. False, with error lines, when the folder
    // gives no usable language; a broken language file is skipped with an error line.
    static bool LoadFolder(const std::string& folder);
    static std::string DefaultFolder();  // <assets>/localization

    // Language names ("English", "Français") in the offered order.
    static std::vector<std::string> GetAllLanguages();
    static std::vector<std::string> GetAllLanguageCodes();
    static std::string currentLanguage();      // its name; empty when nothing is loaded
    static std::string currentLanguageCode();  // "en"
    // Takes a name or a code. False (and nothing changes) for a language that is not loaded.
    static bool SetCurrentLanguage(const std::string& nameOrCode);
    // SetCurrentLanguage, then every enabled LocalizedText shows the new language's text.
    static bool SetLanguageEverywhere(const std::string& nameOrCode);

    static std::string Get(const std::string& key);
    static bool Has(const std::string& key);

    // Forgets everything; the next use loads the default folder again. Tests only.
    static void Reset();
};

}  // namespace engine
