#pragma once
// Which half of the board a player owns. Stored as a 32-bit int: the remote calls carry it that way.
#include <cstdint>
#include <string>

namespace tallowen {

enum class PlayerSide : int32_t {
    Opponent = 0,  // player A, the top half; the only side the bot takes
    You = 1,       // player B, the bottom half
};

// "Opponent" / "You"; another value prints as its number, the way an enum without a name does.
inline std::string NameOf(PlayerSide side) {
    switch (side) {
        case PlayerSide::Opponent:
            return "Opponent";
        case PlayerSide::You:
            return "You";
    }
    return std::to_string(static_cast<int32_t>(side));
}

}  // namespace tallowen
