#pragma once
// A prototype of the duel with two animated figures holding a rope: taps on either half of the screen
// push one shared pull speed one way or the other (the right half towards the right figure), the
// figures' "direction" parameters follow it and the ground scrolls with it. It has no win rule and
// nothing else in the game uses it; its own scene carries it.
#include "engine/Animator.h"
#include "engine/ui/LineRenderer.h"
#include "game/GameCommon.h"

namespace tallowen {

class Game2 : public Component {
public:
    Ref<Animator> playerLeft;
    Ref<Animator> playerRight;
    Ref<Transform> playerLeftHands;   // where the rope starts
    Ref<Transform> playerRightHands;  // where the rope ends
    Ref<LineRenderer> lineRenderer;   // two points
    Ref<Transform> ground;
    float groundMultiplier = 0.002f;  // ground movement per frame per unit of speed
    float maxSpeed = 2;
    float pullAcc = 0;  // no decay: the last speed holds until taps change it
    float pullAccDelta = 0.02f;
    float halfScreenWidth = 0;

    void Start() override;
    void Update() override;
};

}  // namespace tallowen
