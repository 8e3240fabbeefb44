#pragma once
// Colours in JSON as six uppercase hexadecimal digits "RRGGBB" (alpha is not written; read back it is
// opaque). ColorJsonSerializer plugs the handler into nlohmann's JSON type as its serializer; the game's
// own files do not use it.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "game/GameCommon.h"

namespace tallowen {

class ColorJsonHandler {
public:
    static void WriteJson(nlohmann::json& writer, const Color& value);
    // The JSON text with "#" in front, parsed as an HTML-style colour (#RGB, #RGBA, #RRGGBB,
    // #RRGGBBAA). Text that does not parse gives clear (0, 0, 0, 0). A value that is not text logs
    // "Failed to parse color {0} : {1}" and gives nothing.
    static std::optional<Color> ReadJson(const nlohmann::json& reader,
                                         const std::string& objectType = "Color");
    static bool CanConvert(const std::string& /*objectType*/) { return true; }
};

template <class T, class SFINAE = void>
struct ColorJsonSerializer : nlohmann::adl_serializer<T, SFINAE> {};

template <>
struct ColorJsonSerializer<Color, void> {
    template <class Json>
    static void to_json(Json& j, const Color& c) {
        nlohmann::json plain;
        ColorJsonHandler::WriteJson(plain, c);
        j = plain.template get<std::string>();
    }
    // A value that cannot be read leaves the colour as it was.
    template <class Json>
    static void from_json(const Json& j, Color& c) {
        if (auto read = ColorJsonHandler::ReadJson(nlohmann::json::parse(j.dump(), nullptr, false)))
            c = *read;
    }
};

using ColorJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t,
                                       double, std::allocator, ColorJsonSerializer>;

}  // namespace tallowen
