#pragma once
// Translated texts. Each language is a table of key -> text in assets/localization/<code>.json,
// read at run time from the assets folder (Application::assetsFolder());
// languages.json there lists the language codes in the order the game offers them. The first one
// listed is current until something else is chosen.
//
// A key the current language lacks reads as the key itself, with one warning per language and key.
// SetLanguageEverywhere switches it and tells every language-change listener, so whatever shows a
// translated text (labels with a LocalizedText) follows at once.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Localization {
public:
    Localization() = delete;

    // Replaces every loaded table with those of `folder`. False, with error lines, when the folder
    // gives no usable language; a broken language file is skipped with an error line. Only the first
    // usable language is read here; the others are read when something first needs them (the list of
    // languages, a switch to another one), and a broken one is reported then, once.
    static bool LoadFolder(const std::string& folder);
    static std::string DefaultFolder();  // <assets>/localization

    // Language names ("English", "Français") in the offered order.
    static std::vector<std::string> GetAllLanguages();
    static std::vector<std::string> GetAllLanguageCodes();
    static std::string currentLanguage();      // its name; empty when nothing is loaded
    static std::string currentLanguageCode();  // "en"
    // Takes a name or a code. False (and nothing changes) for a language that is not loaded.
    static bool SetCurrentLanguage(const std::string& nameOrCode);
    // SetCurrentLanguage, then every language-change listener runs, in the order they were added.
    static bool SetLanguageEverywhere(const std::string& nameOrCode);
    // Returns an id for RemoveLanguageChanged. A listener removed while the others run is skipped.
    static int AddLanguageChanged(std::function<void()> listener);
    static void RemoveLanguageChanged(int id);

    static std::string Get(const std::string& key);
    static bool Has(const std::string& key);

    // Forgets everything, listeners included; the next use loads the default folder again.
    static void Reset();
};

}  // namespace engine
