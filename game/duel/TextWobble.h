#pragma once
// Wobbling labels: each frame the label's characters are laid out afresh and moved along small sine
// and cosine paths, so offsets never add up. CharacterWobble moves each character on its own phase,
// VertexWobble every corner of every character, WordWobble whole words and also colours them from a
// gradient that scrolls with time. Offsets are in the label's units times `amplitude` (1 moves a
// vertex by at most one unit; a scene may scale that for big titles).
#include <vector>

#include "engine/Gradient.h"
#include "engine/ui/Text.h"
#include "game/GameCommon.h"

namespace tallowen {

class CharacterWobble : public Component {
public:
    Ref<Text> textMesh;  // the label on this object, found when the component starts
    float amplitude = 1;
    void Start() override;
    void Update() override;
    void OnDisable() override;  // the label shows its still layout again
    static Vector2 Wobble(float time);
};

class VertexWobble : public Component {
public:
    Ref<Text> textMesh;
    float xdelta = 3.3f;
    float ydelta = 2.5f;
    float amplitude = 1;
    void Start() override;
    void Update() override;
    void OnDisable() override;  // the label shows its still layout again
    Vector2 Wobble(float time) const;
};

class WordWobble : public Component {
public:
    Ref<Text> textMesh;
    std::vector<int> wordIndexes;  // first character of each word
    std::vector<int> wordLengths;  // characters in each word
    Gradient rainbow;              // scene setting
    float amplitude = 1;
    void Start() override;
    void Update() override;
    void OnDisable() override;  // the label shows its still layout again
    static Vector2 Wobble(float time);
};

}  // namespace tallowen
