/*
 * Turns theme records into JSON and back, and their colour texts into colours. Both readers
 * collect values in a Members copy and write it to the record only after ReadMembers has accepted
 * them all, so refused JSON never leaves a record half changed. There are two written forms: a
 * compact one for copying and comparing, and a stored one for the save, which also carries the
 * object's name and hideFlags. GetColor falls back to the default theme from Customize, which is
 * itself read through LoadFromJson.
 */
#include "game/duel/themes/ThemeVariantObject.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "game/duel/themes/Customize.h"
#include "game/framework/Utils.h"

namespace tallowen {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Theme texts are a few hundred bytes; anything far beyond that is not a theme.
constexpr size_t kMaxThemeJson = 64 * 1024;

// Indexed by ThemeColor for the warning in GetColor, so the order has to follow that enum's
// numbering.
const char* const kColorKeys[] = {"playerAColor", "playerBColor", "bgColor"};

// The record's members as a reader fills them, committed only when every member was good.
struct Members {
    VariantType type = VariantType::Color;
    int32_t variantIndex = 0;
    std::optional<std::string> themeName, variantName, playerAColor, playerBColor, bgColor;
    std::string name;
    int32_t hideFlags = 0;

    // Starting from the record's current values makes an absent member keep what the record had;
    // only members present in the text change.
    explicit Members(const ThemeVariantObject& r)
        : type(r.type),
          variantIndex(r.variantIndex),
          themeName(r.themeName),
          variantName(r.variantName),
          playerAColor(r.playerAColor),
          playerBColor(r.playerBColor),
          bgColor(r.bgColor),
          name(r.name()),
          hideFlags(r.hideFlags) {}

    void CopyTo(ThemeVariantObject& r, bool objectMembers) const {
        r.type = type;
        r.variantIndex = variantIndex;
        r.themeName = themeName;
        r.variantName = variantName;
        r.playerAColor = playerAColor;
        r.playerBColor = playerBColor;
        r.bgColor = bgColor;
        if (objectMembers) {
            r.SetName(name);
            r.hideFlags = hideFlags;
        }
    }
};

bool ReadInt(const json& v, const std::string& key, int64_t lo, int64_t hi, int64_t& out,
             std::string& error) {
    // A number written as 1.0 is a float to the parser and is refused, even though its value is
    // whole.
    if (!v.is_number_integer()) {
        error = "member \"" + key + "\" must be a whole number";
        return false;
    }
    bool inRange;
    // The parser stores non-negative integers as unsigned. Comparing before the cast stops
    // 18446744073709551615 from turning into -1 and passing. lo isn't tested here, which holds as
    // long as callers pass a lo of 0 or less, as they do now.
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        inRange = u <= static_cast<uint64_t>(hi);
        out = static_cast<int64_t>(inRange ? u : 0);
    } else {
        out = v.get<int64_t>();
        inRange = out >= lo && out <= hi;
    }
    if (!inRange) error = "member \"" + key + "\" is out of range";
    return inRange;
}

bool ReadText(const json& v, const std::string& key, std::optional<std::string>& out, std::string& error) {
    // An explicit null clears the text, while an absent member never gets here and leaves it
    // alone.
    if (v.is_null()) {
        out.reset();
        return true;
    }
    if (v.is_string()) {
        out = v.get<std::string>();
        return true;
    }
    error = "member \"" + key + "\" must be a text or null";
    return false;
}

// Applies every known member of `object` to `m`; unknown members are ignored. The object's own
// members ("name", "hideFlags") are read only when asked.
bool ReadMembers(const json& object, Members& m, bool objectMembers, std::string& error) {
    constexpr int64_t i32min = std::numeric_limits<int32_t>::min(),
                      i32max = std::numeric_limits<int32_t>::max();
    // Stops at the first bad member with m partly filled; the callers then discard m.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        int64_t n = 0;
        if (key == "type") {
            if (!ReadInt(v, key, 0, static_cast<int64_t>(VariantType::Max), n, error)) return false;
            m.type = static_cast<VariantType>(n);
        } else if (key == "variantIndex") {
            if (!ReadInt(v, key, i32min, i32max, n, error)) return false;
            m.variantIndex = static_cast<int32_t>(n);
        } else if (key == "themeName") {
            if (!ReadText(v, key, m.themeName, error)) return false;
        } else if (key == "variantName") {
            if (!ReadText(v, key, m.variantName, error)) return false;
        } else if (key == "playerAColor") {
            if (!ReadText(v, key, m.playerAColor, error)) return false;
        } else if (key == "playerBColor") {
            if (!ReadText(v, key, m.playerBColor, error)) return false;
        } else if (key == "bgColor") {
            if (!ReadText(v, key, m.bgColor, error)) return false;
        } else if (objectMembers && key == "name") {
            std::optional<std::string> name;
            if (!ReadText(v, key, name, error)) return false;
            m.name = name.value_or("");
        } else if (objectMembers && key == "hideFlags") {
            if (!ReadInt(v, key, i32min, i32max, n, error)) return false;
            m.hideFlags = static_cast<int32_t>(n);
        }
    }
    return true;
}

bool Blank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

ordered_json Text(const std::optional<std::string>& t, bool nullWhenMissing) {
    if (t) return *t;
    return nullWhenMissing ? ordered_json(nullptr) : ordered_json("");
}

// ordered_json keeps the members in the order written here. That matters because
// Customize::AddThemeTile compares two records by this text, so both must list their members
// alike.
ordered_json CompactMembers(const ThemeVariantObject& r, bool nullWhenMissing) {
    ordered_json j = ordered_json::object();
    j["type"] = static_cast<int32_t>(r.type);
    j["variantIndex"] = r.variantIndex;
    j["themeName"] = Text(r.themeName, nullWhenMissing);
    j["variantName"] = Text(r.variantName, nullWhenMissing);
    j["playerAColor"] = Text(r.playerAColor, nullWhenMissing);
    j["playerBColor"] = Text(r.playerBColor, nullWhenMissing);
    j["bgColor"] = Text(r.bgColor, nullWhenMissing);
    return j;
}

// One line, no spaces; text that isn't valid UTF-8 is written with replacement characters rather
// than failing the save.
std::string Dump(const ordered_json& j) {
    return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace

// A missing text is written as "", so a record copied through this form comes back with empty
// texts in place of missing ones.
std::string ThemeVariantObject::ToCompactJson() const {
    return Dump(CompactMembers(*this, false));
}

std::string ThemeVariantObject::ToStoredJson() const {
    ordered_json j = CompactMembers(*this, true);
    j["name"] = name();
    j["hideFlags"] = hideFlags;
    return Dump(j);
}

// Updates this record from JSON, or logs a warning, returns false and leaves the record untouched.
// A name or hideFlags in the text is ignored.
bool ThemeVariantObject::LoadFromJson(const std::string& text) {
    std::string error;
    if (text.size() > kMaxThemeJson) {
        error = "the text is too long";
    } else {
        // The false turns parse exceptions off: broken text comes back as a discarded value, which
        // is tested next.
        json j = json::parse(text, nullptr, false);
        if (j.is_discarded()) {
            error = "the text is not JSON";
        } else if (!j.is_object()) {
            error = "the text is not a JSON object";
        } else {
            Members m(*this);
            if (ReadMembers(j, m, false, error)) {
                m.CopyTo(*this, false);
                return true;
            }
        }
    }
    Debug::LogWarning("ThemeVariantObject: could not read theme JSON, " + error);
    return false;
}

// Has three outcomes: a record with an empty reason, null with a reason when the text was refused,
// and null with an empty reason for blank text or JSON null, meaning there is no theme to read.
// LoadCustomization uses that last difference in its warning.
ThemeVariantObjectPtr ThemeVariantObject::FromStoredJson(const std::string& text, std::string* error) {
    std::string why;
    ThemeVariantObjectPtr record;
    if (text.size() > kMaxThemeJson) {
        why = "the text is too long";
    } else if (!Blank(text)) {
        json j = json::parse(text, nullptr, false);
        if (j.is_discarded()) {
            why = "the text is not JSON";
        } else if (j.is_object()) {
            record = std::make_shared<ThemeVariantObject>();
            Members m(*record);
            if (ReadMembers(j, m, true, why)) {
                m.CopyTo(*record, true);
            } else {
                record.reset();
            }
        } else if (!j.is_null()) {
            why = "the text is not a JSON object";
        }
    }
    if (error) *error = why;
    return record;
}

const std::optional<std::string>& ThemeVariantObject::ColorText(ThemeColor which) const {
    switch (which) {
        case ThemeColor::PlayerA:
            return playerAColor;
        case ThemeColor::PlayerB:
            return playerBColor;
        // Any value other than the two players ends at the background text.
        case ThemeColor::Background:
            break;
    }
    return bgColor;
}

Color ThemeVariantObject::GetColor(ThemeColor which) const {
    const auto& text = ColorText(which);
    std::string problem;
    try {
        if (text) return Utils::GetColorFromHex(*text);
        problem = "has no value";
    } catch (const FormatException& e) {
        // Only the branch that found a text can throw this, so *text is valid here.
        problem = Format("\"{0}\" is not a colour ({1})", *text, e.what());
    }
    const char* key = kColorKeys[static_cast<int>(which)];
    // value_or copies the text out before the temporary default record is destroyed at the end of
    // this statement.
    auto fallback = Customize::GetDefaultThemeObject()->ColorText(which).value_or("");
    Debug::LogWarning(Format("ThemeVariantObject: {0} {1}, using the default {2}", key, problem, fallback));
    try {
        return Utils::GetColorFromHex(fallback);
    } catch (const FormatException&) {
        return Color::White();  // only if the default theme text itself was replaced by a broken one
    }
}

}  // namespace tallowen
