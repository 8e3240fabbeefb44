#pragma once
// The language the player picked in the settings, kept in the preferences so the next run opens in
// it. The localisation layer itself only knows the current language of this run.
#include <string>

namespace tallowen::LanguageChoice {

inline constexpr const char* kKey = "selected-locale";

// Switches every label to the language (a name or a code) and keeps its code for the next runs.
// False, and nothing kept, for a language that is not loaded.
bool Choose(const std::string& nameOrCode);

// Applies the kept choice, if any. A kept code no longer offered (a language dropped from a later
// build) is forgotten with one warning, and the default language stays.
void ApplyKept();

}  // namespace tallowen::LanguageChoice
