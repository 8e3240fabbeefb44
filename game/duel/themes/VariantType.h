#pragma once
// The category of a theme. The numbers are stored in theme JSON; the names are shown as titles and
// sent with analytics events.
#include <cstdint>
#include <string>

namespace tallowen {

enum class VariantType : int32_t {
    None = 0,
    Color = 1,
    Player_2D = 2,
    Player_3D = 3,
    Environment_2D = 4,
    Environment_3D = 5,
    Max = 6,
};

// "Color", "Player_2D", ...; a number outside the list is written as its number.
inline std::string ToString(VariantType type) {
    static const char* const names[] = {"None",           "Color",          "Player_2D", "Player_3D",
                                        "Environment_2D", "Environment_3D", "Max"};
    auto i = static_cast<int32_t>(type);
    if (i >= 0 && i <= static_cast<int32_t>(VariantType::Max)) return names[i];
    return std::to_string(i);
}

}  // namespace tallowen
