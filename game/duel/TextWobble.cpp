/*
 * Animates a text label by moving its laid-out character quads a little every frame, by whole
 * character, by single corner or by whole word. Each Update copies the resting quads afresh and
 * shifts the copy by a sine and cosine of the time, so offsets do not build up. The word version
 * also colours the corners from a gradient, using word positions found once in Start. Disabling a
 * component clears its edits from the label.
 */
#include "game/duel/TextWobble.h"

#include <cmath>

namespace tallowen {

namespace {

// A fresh copy of the label's laid-out quads to move this frame.
std::vector<CharQuad>* Regenerate(const Ref<Text>& label) {
    if (!label) return nullptr;
    auto& edited = label->editableQuads();
    edited = label->quads();
    return &edited;
}

Vector3 Moved(Vector3 v, Vector2 offset, float amplitude) {
    return {v.x + offset.x * amplitude, v.y + offset.y * amplitude, v.z};
}

// Code points of a UTF-8 text: character positions count these, as the laid-out quads do.
std::u32string CodePoints(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length; a byte that fits no pattern counts
        // as one character.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // The mask keeps the lead byte's payload bits. For the bytes C3 A9, n is 2, C3 & 1F is 3,
        // and (3 << 6) | 29 gives E9, one character from two bytes.
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        // The size test stops a sequence cut off at the end of the text from reading past it.
        for (int k = 1; k < n && i + static_cast<size_t>(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(n);
    }
    return out;
}

void Still(const Ref<Text>& label) {
    if (label) label->ClearEdits();
}

}  // namespace

void CharacterWobble::OnDisable() {
    Still(textMesh);
}
void VertexWobble::OnDisable() {
    Still(textMesh);
}
void WordWobble::OnDisable() {
    Still(textMesh);
}

Vector2 CharacterWobble::Wobble(float time) {
    return {std::sin(time * 3.3f), std::cos(time * 2.5f)};
}

void CharacterWobble::Start() {
    textMesh = GetComponent<Text>();
}

void CharacterWobble::Update() {
    auto* quads = Regenerate(textMesh);
    if (!quads) return;
    float t = Time::time();
    for (size_t i = 0; i < quads->size(); ++i) {
        // The index acts as a time shift of one second per character, so neighbours move out of
        // step. All four corners share the offset, which keeps the character's shape.
        Vector2 offset = Wobble(t + static_cast<float>(i));
        for (auto& v : (*quads)[i].corners) v = Moved(v, offset, amplitude);
    }
}

Vector2 VertexWobble::Wobble(float time) const {
    return {std::sin(time * xdelta), std::cos(time * ydelta)};
}

void VertexWobble::Start() {
    textMesh = GetComponent<Text>();
}

void VertexWobble::Update() {
    auto* quads = Regenerate(textMesh);
    if (!quads) return;
    float t = Time::time();
    int index = 0;
    // The index runs on across quads, so the second character's corners use 4 to 7. Each corner
    // moves by itself and the characters bend.
    for (auto& q : *quads)
        for (auto& v : q.corners) v = Moved(v, Wobble(t + static_cast<float>(index++)), amplitude);
}

Vector2 WordWobble::Wobble(float time) {
    return {std::sin(time * 3.3f), std::cos(time * 2.5f)};
}

void WordWobble::Start() {
    textMesh = GetComponent<Text>();
    wordIndexes = {0};
    wordLengths.clear();
    if (!textMesh) return;
    // Split once: later changes of the text keep these words.
    std::u32string s = CodePoints(textMesh->text);
    // For "ab cd" the space at 2 closes a word of length 2 and starts the next at 3; the line
    // after the loop adds 5 - 3 = 2, giving starts {0, 3} and lengths {2, 2}. Adjacent spaces give
    // a word of length 0, which moves nothing.
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == U' ') {
            wordLengths.push_back(static_cast<int>(i) - wordIndexes.back());
            wordIndexes.push_back(static_cast<int>(i) + 1);
        }
    wordLengths.push_back(static_cast<int>(s.size()) - wordIndexes.back());
}

void WordWobble::Update() {
    auto* quads = Regenerate(textMesh);
    if (!quads) return;
    float t = Time::time();
    for (size_t w = 0; w < wordIndexes.size() && w < wordLengths.size(); ++w) {
        Vector2 offset = Wobble(t + static_cast<float>(w));
        for (int p = wordIndexes[w]; p < wordIndexes[w] + wordLengths[w]; ++p) {
            // The text may have changed since the split: positions past the laid-out ones are skipped.
            if (p < 0 || static_cast<size_t>(p) >= quads->size()) continue;
            CharQuad& q = (*quads)[static_cast<size_t>(p)];
            for (int k = 0; k < 4; ++k) {
                // The colour is taken from x before the corner moves, so the wobble does not
                // disturb the gradient. Only the fraction counts: t 2.5 and x 300 give 2.8,
                // sampled at 0.8, and the colours repeat every second.
                float at = t + 0.001f * q.corners[k].x;
                q.colors[k] = rainbow.Evaluate(std::clamp(at - std::floor(at), 0.0f, 1.0f));
                q.corners[k] = Moved(q.corners[k], offset, amplitude);
            }
        }
    }
}

}  // namespace tallowen
