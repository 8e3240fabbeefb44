#pragma once
// A theme record: the board's three colours (hexadecimal texts, "01acf8" or with alpha "01acf880") and
// where the variant belongs. A record is written in two JSON forms, both one line without spaces:
//   compact: type, variantIndex, themeName, variantName, playerAColor, playerBColor, bgColor
//            (how records are compared, copied and cached; a text without value is written "")
//   stored:  the compact members, then name and hideFlags (the saved applied theme; a text without
//            value is written null)
// Outside text is parsed without exceptions and checked member by member.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/DataAsset.h"
#include "game/GameCommon.h"
#include "game/duel/themes/VariantType.h"

namespace tallowen {

class ThemeVariantObject;
using ThemeVariantObjectPtr = std::shared_ptr<ThemeVariantObject>;

// The three places a theme paints.
enum class ThemeColor { PlayerA, PlayerB, Background };

class ThemeVariantObject : public engine::DataAsset {
public:
    VariantType type = VariantType::Color;
    int32_t variantIndex = 0;
    std::optional<std::string> themeName;
    std::optional<std::string> variantName;
    std::optional<std::string> playerAColor;
    std::optional<std::string> playerBColor;
    std::optional<std::string> bgColor;

    std::string ToCompactJson() const;
    std::string ToStoredJson() const;

    // The compact reader: overwrites every field whose key is in the text and keeps the others;
    // "name", "hideFlags" and unknown keys are ignored, so it reads both forms. A text that is not a
    // JSON object, or a member of the wrong kind, changes nothing: false, with a warning line.
    bool LoadFromJson(const std::string& json);

    // The stored reader: a new record (category Color until the text sets it) with every member the
    // text names, "name" and "hideFlags" included. Null when the text is empty or the JSON literal
    // null (no record, `error` left empty) and when it is not JSON or a member has the wrong kind
    // (`error` says why).
    static ThemeVariantObjectPtr FromStoredJson(const std::string& json, std::string* error = nullptr);

    // The colour to paint for one place. A text that Utils::GetColorFromHex refuses (missing, too
    // short, not hexadecimal) gives the default theme's colour for that place and a warning line, so a
    // damaged saved theme never stops the board from being drawn.
    Color GetColor(ThemeColor which) const;

    // The record's text for one place.
    const std::optional<std::string>& ColorText(ThemeColor which) const;
    std::optional<std::string>& ColorText(ThemeColor which) {
        return const_cast<std::optional<std::string>&>(std::as_const(*this).ColorText(which));
    }
};

}  // namespace tallowen
