#pragma once
// The rope prototype's scene (`tallowen --scene Rope`): two figures seen from the side holding a rope
// between their hands, over a ground that scrolls with the pull. Game2 runs it; the pieces below are
// this scene's content: how the figures show their "direction" and how the ground shows its travel.
#include <vector>

#include "engine/Animator.h"
#include "engine/ui/Text.h"
#include "game/GameCommon.h"
#include "game/duel/Game2.h"

namespace tallowen::RopeScene {

constexpr const char* kSceneName = "Rope";

// Leans a figure back as it pulls harder and swings its legs faster: `side` +1 for the left figure
// (pulling leftwards), -1 for the right one.
class FigurePose : public Component {
public:
    Ref<Animator> animator;
    Ref<Transform> body;  // turned about the feet
    Ref<Transform> legA, legB;
    float side = 1;
    float maxLeanDegrees = 16;
    void LateUpdate() override;

private:
    float stride_ = 0;
};

// Stripes across the ground band, placed from the ground's travel along its z axis.
class GroundStripes : public Component {
public:
    Ref<Transform> ground;
    std::vector<Ref<RectTransform>> stripes;
    float spacing = 180;      // canvas units between stripes
    float unitsPerZ = 40000;  // canvas units per unit of ground travel
    void LateUpdate() override;
};

class SpeedLabel : public Component {
public:
    Ref<Game2> game;
    Ref<Text> label;
    void LateUpdate() override;
};

void Build();

}  // namespace tallowen::RopeScene
