#include "engine/Localization.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/EngineContext.h"

namespace engine {

namespace {
struct Language {
    std::string code, name;
    std::map<std::string, std::string> texts;
};

struct State {
    bool loaded = false;
    std::vector<Language> languages;
    size_t current = 0;
    std::set<std::pair<std::string, std::string>> warned;  // (language code, key)
    std::vector<std::pair<int, std::function<void()>>> languageChanged;
    int nextListener = 1;
};

State& S() {
    return EngineContext::State<State>();
}

// Files bigger than this are not localisation tables.
constexpr std::streamoff kMaxFileBytes = 1 << 20;

bool ReadFile(const std::string& path, std::string& out, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot open it";
        return false;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxFileBytes) {
        why = "it is too big";
        return false;
    }
    in.seekg(0);
    std::ostringstream buf;
    buf << in.rdbuf();
    out = buf.str();
    return true;
}

bool ParseLanguage(const std::string& code, const std::string& path, Language& lang) {
    std::string body, why;
    if (!ReadFile(path, body, why)) {
        Debug::LogError("Localization: skipping " + path + ": " + why);
        return false;
    }
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("name") || !j["name"].is_string() ||
        !j.contains("texts") || !j["texts"].is_object()) {
        Debug::LogError("Localization: skipping " + path +
                        ": not a language table (needs \"name\" and \"texts\")");
        return false;
    }
    lang.code = code;
    lang.name = j["name"].get<std::string>();
    for (auto& [key, value] : j["texts"].items()) {
        if (!value.is_string()) {
            Debug::LogWarning("Localization: " + code + " text for '" + key + "' is not a text; ignored");
            continue;
        }
        lang.texts[key] = value.get<std::string>();
    }
    return true;
}

bool SafeCode(const std::string& code) {
    if (code.empty() || code.size() > 16) return false;
    for (char c : code)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_'))
            return false;
    return true;
}

void EnsureLoaded() {
    if (!S().loaded) Localization::LoadFolder(Localization::DefaultFolder());
}

int IndexOf(const std::string& nameOrCode) {
    auto& langs = S().languages;
    for (size_t i = 0; i < langs.size(); ++i)
        if (langs[i].code == nameOrCode || langs[i].name == nameOrCode) return static_cast<int>(i);
    return -1;
}
}  // namespace

std::string Localization::DefaultFolder() {
    return Application::assetsFolder() + "/localization";
}

bool Localization::LoadFolder(const std::string& folder) {
    auto& s = S();
    s.loaded = true;
    s.languages.clear();
    s.current = 0;
    s.warned.clear();
    std::string body, why;
    std::string index = folder + "/languages.json";
    if (!ReadFile(index, body, why)) {
        Debug::LogError("Localization: no language list at " + index + ": " + why);
        return false;
    }
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("languages") || !j["languages"].is_array()) {
        Debug::LogError("Localization: " + index + " must be {\"languages\": [codes]}");
        return false;
    }
    for (auto& code : j["languages"]) {
        if (!code.is_string() || !SafeCode(code.get<std::string>())) {
            Debug::LogError("Localization: " + index +
                            " lists a language code that is not a plain code; skipped");
            continue;
        }
        std::string c = code.get<std::string>();
        if (IndexOf(c) >= 0) continue;
        Language lang;
        if (ParseLanguage(c, folder + "/" + c + ".json", lang)) s.languages.push_back(std::move(lang));
    }
    if (s.languages.empty()) {
        Debug::LogError("Localization: no usable language in " + folder + "; texts show their keys");
        return false;
    }
    return true;
}

std::vector<std::string> Localization::GetAllLanguages() {
    EnsureLoaded();
    std::vector<std::string> out;
    for (auto& l : S().languages) out.push_back(l.name);
    return out;
}

std::vector<std::string> Localization::GetAllLanguageCodes() {
    EnsureLoaded();
    std::vector<std::string> out;
    for (auto& l : S().languages) out.push_back(l.code);
    return out;
}

std::string Localization::currentLanguage() {
    EnsureLoaded();
    return S().languages.empty() ? std::string() : S().languages[S().current].name;
}

std::string Localization::currentLanguageCode() {
    EnsureLoaded();
    return S().languages.empty() ? std::string() : S().languages[S().current].code;
}

bool Localization::SetCurrentLanguage(const std::string& nameOrCode) {
    EnsureLoaded();
    int i = IndexOf(nameOrCode);
    if (i < 0) {
        Debug::LogWarning("Localization: no language '" + nameOrCode + "' is loaded");
        return false;
    }
    S().current = static_cast<size_t>(i);
    return true;
}

bool Localization::SetLanguageEverywhere(const std::string& nameOrCode) {
    if (!SetCurrentLanguage(nameOrCode)) return false;
    auto listeners = S().languageChanged;  // a listener may add or remove others
    for (auto& [id, listener] : listeners) {
        auto& now = S().languageChanged;
        if (std::any_of(now.begin(), now.end(), [id = id](auto& l) { return l.first == id; })) listener();
    }
    return true;
}

int Localization::AddLanguageChanged(std::function<void()> listener) {
    int id = S().nextListener++;
    S().languageChanged.emplace_back(id, std::move(listener));
    return id;
}

void Localization::RemoveLanguageChanged(int id) {
    std::erase_if(S().languageChanged, [id](auto& l) { return l.first == id; });
}

bool Localization::Has(const std::string& key) {
    EnsureLoaded();
    if (S().languages.empty()) return false;
    return S().languages[S().current].texts.count(key) > 0;
}

std::string Localization::Get(const std::string& key) {
    EnsureLoaded();
    auto& s = S();
    std::string code = s.languages.empty() ? std::string() : s.languages[s.current].code;
    if (!s.languages.empty()) {
        auto& texts = s.languages[s.current].texts;
        if (auto it = texts.find(key); it != texts.end()) return it->second;
    }
    if (s.warned.insert({code, key}).second)
        Debug::LogWarning("Localization: no text for '" + key + "' in " +
                          (code.empty() ? "any language" : code));
    return key;
}

void Localization::Reset() {
    S().loaded = false;
    S().languages.clear();
    S().current = 0;
    S().warned.clear();
    S().languageChanged.clear();
}

}  // namespace engine
