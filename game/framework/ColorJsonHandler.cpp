/*
 * Turns a colour into hexadecimal text and back. Writing rounds each channel to a byte; reading
 * goes through a small HTML colour parser whose failure becomes clear, while a wrong JSON type
 * becomes an empty result.
 */
#include "game/framework/ColorJsonHandler.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tallowen {

namespace {

int Channel(float v) {
    // Halves go to the even neighbour (127.5 -> 128, 0.5 -> 0), as the round-to-nearest mode does.
    double scaled = static_cast<double>(v) * 255.0;
    // NaN compares false and becomes 0, as does minus infinity; plus infinity becomes 255. A NaN
    // would otherwise pass through the clamp, and casting it to int is undefined.
    if (!std::isfinite(scaled)) scaled = scaled > 0 ? 255 : 0;
    return static_cast<int>(std::clamp(std::nearbyint(scaled), 0.0, 255.0));
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Color> ParseHtmlColor(const std::string& s) {
    if (s.empty() || s[0] != '#') return std::nullopt;
    std::string digits = s.substr(1);
    if (digits.size() == 3 || digits.size() == 4) {
        std::string wide;
        // Short forms double each digit, so "f80" becomes "ff8800" and one loop below reads both
        // lengths.
        for (char c : digits) wide += {c, c};
        digits = wide;
    }
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    // Six digits fill three entries, so alpha keeps its 255.
    int v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < digits.size() / 2; ++i) {
        int hi = Hex(digits[2 * i]), lo = Hex(digits[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v[i] = hi * 16 + lo;
    }
    return Color(v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f);
}

}  // namespace

void ColorJsonHandler::WriteJson(nlohmann::json& writer, const Color& value) {
    writer = fmt::format("{:02X}{:02X}{:02X}", Channel(value.r), Channel(value.g), Channel(value.b));
}

std::optional<Color> ColorJsonHandler::ReadJson(const nlohmann::json& reader, const std::string& objectType) {
    try {
        std::string text = "#";
        text += reader.get<std::string>();
        return ParseHtmlColor(text).value_or(Color::Clear());
    } catch (const std::exception& e) {
        Debug::LogError(Format("Failed to parse color {0} : {1}", objectType, e.what()));
        return std::nullopt;
    }
}

}  // namespace tallowen
