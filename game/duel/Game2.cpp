#include "game/duel/Game2.h"

#include <algorithm>

#include "engine/Screen.h"

namespace tallowen {

void Game2::Start() {
    halfScreenWidth = static_cast<float>(Screen::width() / 2);
}

void Game2::Update() {
    if (lineRenderer && playerLeftHands && playerRightHands) {
        // The line keeps its points in its own space; the hands are placed in the world.
        Transform* line = lineRenderer->transform();
        lineRenderer->positions = {line->InverseTransformPoint(playerLeftHands->position()),
                                   line->InverseTransformPoint(playerRightHands->position())};
    }
    if (Input::GetMouseButtonDown(0)) {
        // The middle column counts as the left half.
        if (Input::mousePosition().x > halfScreenWidth)
            pullAcc -= pullAccDelta;
        else
            pullAcc += pullAccDelta;
        pullAcc = std::clamp(pullAcc, -maxSpeed, maxSpeed);
    }
    if (playerLeft) playerLeft->SetFloat("direction", pullAcc);
    if (playerRight) playerRight->SetFloat("direction", -pullAcc);
    if (ground)
        ground->SetLocalPosition(ground->localPosition() +
                                 ground->localRotation() * Vector3(0, 0, groundMultiplier * pullAcc));
}

}  // namespace tallowen
