#pragma once
// A half's desired properties, handed to Player::Init and shared with the caller afterwards.
#include <memory>

#include "game/GameCommon.h"

namespace tallowen {

struct PlayerData {
    float SingleMoveSpeed = 20;        // kept for the record; nothing moves by it
    Color BodyColor = Color::White();  // the half's colour; the winner's colour when a match ends
};
using PlayerDataPtr = std::shared_ptr<PlayerData>;

}  // namespace tallowen
