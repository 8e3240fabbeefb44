// The three wobbles over a stand-in text layout (one 10-unit quad per character, side by side).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/backends/headless/HeadlessRunner.h"
#include "game/duel/TextWobble.h"

namespace tallowen {
namespace {

// Ignores the rectangle and gives every char a quad, blanks too, so an index into the text is also
// an index into the quads. In "ab cd" the d is quad 4 and starts at x = 40. Corners run (x, 0),
// (x, 10), (x + 10, 10), (x + 10, 0).
std::vector<CharQuad> GridLayout(const Text& label, Rect) {
    std::vector<CharQuad> out;
    for (size_t i = 0; i < label.text.size(); ++i) {
        CharQuad q;
        q.character = static_cast<char32_t>(label.text[i]);
        float x = 10.0f * static_cast<float>(i);
        q.corners[0] = {x, 0, 0};
        q.corners[1] = {x, 10, 0};
        q.corners[2] = {x + 10, 10, 0};
        q.corners[3] = {x + 10, 0, 0};
        for (auto& c : q.colors) c = label.color;
        out.push_back(q);
    }
    return out;
}

class TextWobbleTest : public ::testing::Test {
protected:
    // The layout function is static and serves every Text, so TearDown takes it out again for
    // tests outside this fixture.
    void SetUp() override { Text::SetLayout(&GridLayout); }
    void TearDown() override { Text::SetLayout(nullptr); }
    template <class W>
    W* Label(const std::string& text) {
        // The text is added and filled before the wobble. No test sets textMesh, so the wobble has
        // to find this component by itself.
        GameObject* go = GameObject::CreateUI("Label");
        go->AddComponent<Text>()->text = text;
        return go->AddComponent<W>();
    }
    // How far a corner was moved from where the layout puts it.
    static Vector2 Moved(Text& t, size_t quad, int corner) {
        // editableQuads holds the positions after the wobble and quads the ones from the layout,
        // so the difference is the offset of the current step alone.
        Vector3 a = t.editableQuads()[quad].corners[corner], b = t.quads()[quad].corners[corner];
        return {a.x - b.x, a.y - b.y};
    }
    HeadlessRunner run;
};

void ExpectNear(Vector2 a, Vector2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
}

TEST_F(TextWobbleTest, CharacterWobbleMovesEachCharacterOnItsOwnPhase) {
    auto* w = Label<CharacterWobble>("abc");
    ASSERT_EQ(Time::time(), 0.0f);  // before any frame: a step at game time 0
    // Start and Update are called by hand because running a frame would move the clock. At time 0
    // the phase is just the character's index.
    w->Start();
    w->Update();
    // Character 0 has phase 0, so the offset is sin 0 = 0 and cos 0 = 1, the same for all four
    // corners.
    for (int k = 0; k < 4; ++k) ExpectNear(Moved(*w->textMesh, 0, k), {0, 1});
    // Character 2 has phase 2, giving 2 x 3.3 = 6.6 for x and 2 x 2.5 = 5.0 for y.
    for (int k = 0; k < 4; ++k) ExpectNear(Moved(*w->textMesh, 2, k), {std::sin(6.6f), std::cos(5.0f)});
    run.Frames(30);  // each frame starts from fresh positions
    // Read after the last frame, so it is the time that frame's step worked with.
    float t = Time::time();
    ExpectNear(Moved(*w->textMesh, 1, 3), {std::sin((t + 1) * 3.3f), std::cos((t + 1) * 2.5f)});
}

TEST_F(TextWobbleTest, VertexWobbleMovesEveryVertexOnItsOwn) {
    auto* w = Label<VertexWobble>("ab");
    run.Frames(10);
    float t = Time::time();
    // Vertices are numbered through the whole text: quad 1, corner 2 is 1 x 4 + 2 = 6.
    ExpectNear(Moved(*w->textMesh, 1, 2), {std::sin((t + 6) * 3.3f), std::cos((t + 6) * 2.5f)});
    // These factors scale the phase, not the distance. At 0 every vertex gets sin 0 and cos 0, so
    // the text stands still, one unit up, whatever the time.
    w->xdelta = w->ydelta = 0;
    run.Frame();
    for (size_t q = 0; q < 2; ++q)
        for (int k = 0; k < 4; ++k) ExpectNear(Moved(*w->textMesh, q, k), {0, 1});
}

// Each blank ends a word and starts the next at the following index, so neighbouring or trailing
// blanks give words of length 0. In "a  b" the blanks at 1 and 2 give starts 0, 2, 3 and lengths
// 1, 0, 1. An empty text still has one empty word.
TEST_F(TextWobbleTest, WordWobbleSplitsAtEveryBlankOnce) {
    struct Case {
        std::string text;
        std::vector<int> indexes, lengths;
    };
    for (const Case& c :
         {Case{"ab cd", {0, 3}, {2, 2}}, Case{"Tallowen", {0}, {8}}, Case{"a  b", {0, 2, 3}, {1, 0, 1}},
          Case{"", {0}, {0}}, Case{"end ", {0, 4}, {3, 0}}}) {
        auto* w = Label<WordWobble>(c.text);
        run.Frame();
        EXPECT_EQ(w->wordIndexes, c.indexes) << c.text;
        EXPECT_EQ(w->wordLengths, c.lengths) << c.text;
        // The new text is longer than any of the cases, so the kept indexes and lengths still fall
        // inside it.
        w->textMesh->text = "changed text here";
        run.Frame();
        EXPECT_EQ(w->wordIndexes, c.indexes) << "split once: " << c.text;
    }
}

TEST_F(TextWobbleTest, WordWobbleMovesWordsTogetherAndColoursFromTheGradient) {
    auto* w = Label<WordWobble>("ab cd");
    // Red at 0 and blue at 1 make the blue part equal to the position along the gradient.
    w->rainbow.colorKeys = {{Color(1, 0, 0, 1), 0}, {Color(0, 0, 1, 1), 1}};
    w->Start();
    w->Update();  // at game time 0
    Text& t = *w->textMesh;
    ExpectNear(Moved(t, 0, 0), {0, 1});                            // word 0, phase 0
    ExpectNear(Moved(t, 1, 2), {0, 1});                            // same word
    // The phase is the word's number, not the character's: quad 3 is the c, which is in word 1 and
    // so moves with phase 1.
    ExpectNear(Moved(t, 3, 1), {std::sin(3.3f), std::cos(2.5f)});  // word 1
    ExpectNear(Moved(t, 2, 0), {0, 0});                            // the blank belongs to no word
    // Colour at t + 0.001 x of the corner before moving: x = 40 gives 0.04 along the gradient.
    EXPECT_NEAR(t.editableQuads()[4].colors[0].b, 0.04f, 1e-4f);
    EXPECT_NEAR(t.editableQuads()[4].colors[0].r, 0.96f, 1e-4f);
    // The blank is skipped for colour as well as movement and keeps the label's own colour.
    EXPECT_EQ(t.editableQuads()[2].colors[0], t.color);
}

}  // namespace
}  // namespace tallowen
