#include "engine/Localization.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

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
    // Only the first usable language is read at load: a match shows one language, and reading the
    // others cost more than the rest of the start-up's text work. The others are read, in the listed
    // order, the first time anything needs them (the list of languages, a switch).
    std::string folder;
    std::vector<std::string> unread;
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
    out.resize(static_cast<size_t>(size));
    in.read(out.data(), size);
    out.resize(static_cast<size_t>(in.gcount()));
    return true;
}

// The localisation files are read straight into their tables by this small strict reader, without
// building a document first: a whole JSON document tree of four languages cost more than all the rest of
// reading them. It accepts exactly standard JSON (as the rest of the game's JSON reading does):
// UTF-8 checked, escapes and surrogate pairs decoded, a leading byte-order mark skipped, nothing
// after the value but blanks. Values nobody reads are checked and skipped without recursion, so a
// deeply nested file is refused like any other broken one rather than using up the stack.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {
        if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") p_ += 3;
    }

    // The next value's first character after blanks, or 0 at the end.
    char Next() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
        return p_ < end_ ? *p_ : 0;
    }
    bool AtEnd() { return Next() == 0 && p_ == end_; }
    // Takes `c` when it comes next after blanks.
    bool Eat(char c) {
        if (Next() != c || p_ == end_) return false;
        ++p_;
        return true;
    }

    // An object; `member(key)` reads the member's value and returns false when it cannot.
    template <class F>
    bool Object(F&& member) {
        if (!Eat('{')) return false;
        if (Eat('}')) return true;
        std::string key;
        for (;;) {
            if (!String(&key) || !Eat(':') || !member(key)) return false;
            if (Eat('}')) return true;
            if (!Eat(',')) return false;
        }
    }

    // An array; `element()` reads each element.
    template <class F>
    bool Array(F&& element) {
        if (!Eat('[')) return false;
        if (Eat(']')) return true;
        for (;;) {
            if (!element()) return false;
            if (Eat(']')) return true;
            if (!Eat(',')) return false;
        }
    }

    // A string value, decoded.
    bool String(std::string* out) {
        out->clear();
        if (Next() != '"') return false;
        ++p_;
        for (;;) {
            const char* run = p_;
            while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
                   static_cast<unsigned char>(*p_) < 0x80)
                ++p_;
            out->append(run, p_);
            if (p_ >= end_) return false;
            unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') return ++p_, true;
            if (c < 0x20) return false;
            if (c == '\\') {
                if (!Escape(out)) return false;
            } else if (!Utf8(out)) {
                return false;
            }
        }
    }

    // Any value, checked and passed over.
    bool Skip() {
        std::string closers;  // what each open container still needs, innermost last
        std::string scratch;
        for (;;) {
            char c = Next();
            if (c == '{' || c == '[') {
                ++p_;
                closers += c == '{' ? '}' : ']';
                if (Eat(closers.back())) {
                    closers.pop_back();
                } else {
                    if (closers.back() == '}' && !Key(&scratch)) return false;
                    continue;
                }
            } else if (c == '"') {
                if (!String(&scratch)) return false;
            } else if (c == 't' || c == 'f' || c == 'n') {
                if (!Word("true") && !Word("false") && !Word("null")) return false;
            } else if (!Number()) {
                return false;
            }
            // A value ended: close what it ends, or go on to the next member or element.
            for (;;) {
                if (closers.empty()) return true;
                if (Eat(closers.back())) {
                    closers.pop_back();
                    continue;
                }
                if (!Eat(',')) return false;
                if (closers.back() == '}' && !Key(&scratch)) return false;
                break;
            }
        }
    }

private:
    // A member's key and its colon.
    bool Key(std::string* scratch) { return String(scratch) && Eat(':'); }

    bool Word(std::string_view word) {
        if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    bool Digits() {
        const char* from = p_;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        return p_ > from;
    }

    bool Number() {
        if (p_ < end_ && *p_ == '-') ++p_;
        if (p_ < end_ && *p_ == '0')
            ++p_;
        else if (p_ >= end_ || *p_ < '1' || *p_ > '9' || !Digits())
            return false;
        if (p_ < end_ && *p_ == '.' && (++p_, !Digits())) return false;
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!Digits()) return false;
        }
        return true;
    }

    static void Put(uint32_t cp, std::string* out) {
        if (cp < 0x80) {
            *out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            *out += static_cast<char>(0xC0 | (cp >> 6));
            *out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *out += static_cast<char>(0xE0 | (cp >> 12));
            *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *out += static_cast<char>(0xF0 | (cp >> 18));
            *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool Hex4(uint32_t* out) {
        if (end_ - p_ < 4) return false;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = *p_++;
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) return false;
            v = v * 16 + static_cast<uint32_t>(d);
        }
        *out = v;
        return true;
    }

    // After a backslash.
    bool Escape(std::string* out) {
        if (++p_ >= end_) return false;
        char c = *p_++;
        switch (c) {
            case '"':
                *out += '"';
                return true;
            case '\\':
                *out += '\\';
                return true;
            case '/':
                *out += '/';
                return true;
            case 'b':
                *out += '\b';
                return true;
            case 'f':
                *out += '\f';
                return true;
            case 'n':
                *out += '\n';
                return true;
            case 'r':
                *out += '\r';
                return true;
            case 't':
                *out += '\t';
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        uint32_t cp;
        if (!Hex4(&cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // the second half of a pair, alone
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!Hex4(&low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        Put(cp, out);
        return true;
    }

    // One multi-byte UTF-8 character, copied when it is well formed (no overlong forms, no
    // surrogates, nothing past U+10FFFF).
    bool Utf8(std::string* out) {
        auto b = [&](ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
        unsigned char c = b(0);
        int more;
        unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (end_ - p_ <= more) return false;
        if (b(1) < lo || b(1) > hi) return false;
        for (int i = 2; i <= more; ++i)
            if (b(i) < 0x80 || b(i) > 0xBF) return false;
        out->append(p_, p_ + more + 1);
        p_ += more + 1;
        return true;
    }

    const char* p_;
    const char* end_;
};

bool ParseLanguage(const std::string& code, const std::string& path, Language& lang) {
    std::string body, why;
    if (!ReadFile(path, body, why)) {
        Debug::LogError("Localization: skipping " + path + ": " + why);
        return false;
    }
    // As in any JSON object, a member given twice counts with its last value.
    JsonReader r(body);
    std::optional<std::string> name;
    bool textsFound = false;
    std::map<std::string, std::string> texts;
    std::set<std::string> notTexts;  // keys whose value is not a text
    std::string value;
    bool read = r.Object([&](const std::string& key) {
        if (key == "name") {
            name.reset();
            if (r.Next() != '"') return r.Skip();
            if (!r.String(&value)) return false;
            name = value;
            return true;
        }
        if (key != "texts") return r.Skip();
        textsFound = r.Next() == '{';
        texts.clear();
        notTexts.clear();
        if (!textsFound) return r.Skip();
        return r.Object([&](const std::string& textKey) {
            if (r.Next() == '"') {
                if (!r.String(&value)) return false;
                texts.insert_or_assign(textKey, std::move(value));
                notTexts.erase(textKey);
                return true;
            }
            texts.erase(textKey);
            notTexts.insert(textKey);
            return r.Skip();
        });
    });
    if (!read || !r.AtEnd() || !name || !textsFound) {
        Debug::LogError("Localization: skipping " + path +
                        ": not a language table (needs \"name\" and \"texts\")");
        return false;
    }
    lang.code = code;
    lang.name = std::move(*name);
    lang.texts = std::move(texts);
    for (const std::string& key : notTexts)
        Debug::LogWarning("Localization: " + code + " text for '" + key + "' is not a text; ignored");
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

// Reads the languages not read yet. A broken one is reported here, once, and left out of the list;
// what is already loaded, the current language included, stays as it is.
void ReadTheRest() {
    EnsureLoaded();
    auto& s = S();
    for (const std::string& code : std::exchange(s.unread, {})) {
        if (IndexOf(code) >= 0) continue;
        Language lang;
        if (ParseLanguage(code, s.folder + "/" + code + ".json", lang))
            s.languages.push_back(std::move(lang));
    }
}
}  // namespace

std::string Localization::DefaultFolder() {
    return Application::assetsFolder() + "/localization";
}

bool Localization::LoadFolder(const std::string& folder) {
    auto& s = S();
    s.loaded = true;
    s.languages.clear();
    s.folder = folder;
    s.unread.clear();
    s.current = 0;
    s.warned.clear();
    std::string body, why;
    std::string index = folder + "/languages.json";
    if (!ReadFile(index, body, why)) {
        Debug::LogError("Localization: no language list at " + index + ": " + why);
        return false;
    }
    // Each entry: its code, or nothing for an entry that is not a text.
    std::vector<std::optional<std::string>> entries;
    bool listFound = false;
    JsonReader r(body);
    std::string code;
    bool read = r.Object([&](const std::string& key) {
        if (key != "languages") return r.Skip();
        listFound = r.Next() == '[';
        entries.clear();
        if (!listFound) return r.Skip();
        return r.Array([&] {
            if (r.Next() != '"') {
                entries.emplace_back();
                return r.Skip();
            }
            if (!r.String(&code)) return false;
            entries.emplace_back(code);
            return true;
        });
    });
    if (!read || !r.AtEnd() || !listFound) {
        Debug::LogError("Localization: " + index + " must be {\"languages\": [codes]}");
        return false;
    }
    for (const auto& entry : entries) {
        if (!entry || !SafeCode(*entry)) {
            Debug::LogError("Localization: " + index +
                            " lists a language code that is not a plain code; skipped");
            continue;
        }
        const std::string& c = *entry;
        if (!s.languages.empty()) {
            s.unread.push_back(c);
            continue;
        }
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
    ReadTheRest();
    std::vector<std::string> out;
    for (auto& l : S().languages) out.push_back(l.name);
    return out;
}

std::vector<std::string> Localization::GetAllLanguageCodes() {
    ReadTheRest();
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
    if (i < 0 && !S().unread.empty()) {
        ReadTheRest();
        i = IndexOf(nameOrCode);
    }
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
    S().unread.clear();
    S().current = 0;
    S().warned.clear();
    S().languageChanged.clear();
}

}  // namespace engine
