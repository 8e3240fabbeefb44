// The contrast maths behind legible labels, and the rim the outline lays behind a label's glyphs.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextOutline.h"

using namespace engine;

namespace {

TEST(Contrast, RatiosFollowTheLuminanceFormula) {
    struct Case {
        Color a, b;
        float ratio;
    };
    const Case cases[] = {
        {Color::White(), Color::Black(), 21},
        {Color::Black(), Color::White(), 21},  // order does not matter
        {Color(0.5f, 0.5f, 0.5f), Color(0.5f, 0.5f, 0.5f), 1},
        {Color::White(), Color(0.4667f, 0.4667f, 0.4667f), 4.48f},  // #777777, the well-known 4.48
        {Color::White(), Color(0x83 / 255.f, 0xcc / 255.f, 0x28 / 255.f), 1.97f},  // the default board
    };
    for (const Case& c : cases) EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01f);
}

TEST(Contrast, ShadeIsTheLightestThatReachesTheContrast) {
    for (Color backdrop : {Color(0x83 / 255.f, 0xcc / 255.f, 0x28 / 255.f), Color(1, 1, 1),
                           Color(0.9f, 0.2f, 0.1f), Color(0.3f, 0.6f, 0.9f)}) {
        SCOPED_TRACE(::testing::Message() << backdrop.r << " " << backdrop.g << " " << backdrop.b);
        Color shade = ContrastingShade(backdrop, 4.5f);
        EXPECT_GE(ContrastRatio(shade, backdrop), 4.5f);
        EXPECT_EQ(shade.a, 1);
        // A little lighter no longer reaches it: the rim keeps as much of the theme's hue as it can.
        Color lighter(shade.r * 1.05f, shade.g * 1.05f, shade.b * 1.05f);
        EXPECT_LT(ContrastRatio(lighter, backdrop), 4.5f);
    }
    // Nothing reaches 4.5:1 against a dark grey from below: black, the best there is.
    EXPECT_EQ(ContrastingShade(Color(0.2f, 0.2f, 0.2f), 4.5f), Color::Black());
}

// One quad per character, side by side, in the label's colour.
std::vector<CharQuad> BoxLayout(const Text& label, Rect) {
    std::vector<CharQuad> quads;
    float x = 0;
    for (char c : label.text) {
        CharQuad q;
        q.character = static_cast<char32_t>(c);
        q.visible = c != ' ';
        q.corners[0] = {x, 0, 0};
        q.corners[1] = {x, 10, 0};
        q.corners[2] = {x + 8, 10, 0};
        q.corners[3] = {x + 8, 0, 0};
        for (auto& col : q.colors) col = label.color;
        quads.push_back(q);
        x += 8;
    }
    return quads;
}

struct OutlineFixture : ::testing::Test {
    void SetUp() override { Text::SetLayout(&BoxLayout); }
    void TearDown() override { Text::SetLayout(nullptr); }
};

TEST_F(OutlineFixture, RimGlyphsGoBehindTheLabelInEightDirections) {
    GameObject* go = GameObject::CreateUI("Label");
    auto* label = go->AddComponent<Text>();
    label->text = "4 2";
    label->color = Color(1, 1, 1, 0.5f);
    auto* outline = go->AddComponent<TextOutline>();
    outline->effectColor = Color(0.1f, 0.2f, 0.1f, 1);
    outline->width = 3;
    outline->LateUpdate();

    ASSERT_TRUE(label->quadsEdited());
    const std::vector<CharQuad>& drawn = label->editableQuads();
    ASSERT_EQ(drawn.size(), 8u * 2 + 3);  // the blank gets no rim; the label's own quads come last
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(drawn[i].colors[0], Color(0.1f, 0.2f, 0.1f, 0.5f)) << i;  // fades with the label
        float dx = drawn[i].corners[0].x - (i % 2 == 0 ? 0 : 16), dy = drawn[i].corners[0].y;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 3, 1e-4) << i;
    }
    EXPECT_EQ(drawn[16].colors[0], label->color);
    EXPECT_EQ(drawn.back().corners[0].x, 16);

    // A new text is outlined again on the next frame.
    label->text = "1";
    outline->LateUpdate();
    EXPECT_EQ(label->editableQuads().size(), 9u);
}

TEST_F(OutlineFixture, ALabelReplacedOnTheObjectIsOutlinedInstead) {
    HeadlessRunner run;
    GameObject* go = GameObject::CreateUI("Label");
    auto* old = go->AddComponent<Text>();
    old->text = "ab";
    auto* outline = go->AddComponent<TextOutline>();
    outline->LateUpdate();
    ASSERT_EQ(old->editableQuads().size(), 9u * 2);
    Object::Destroy(old);
    run.Frame();
    auto* label = go->AddComponent<Text>();
    label->text = "abc";
    outline->LateUpdate();
    ASSERT_TRUE(label->quadsEdited());
    EXPECT_EQ(label->editableQuads().size(), 9u * 3);
    Engine::Reset();
}

TEST_F(OutlineFixture, ABackdropSetsTheRimToItsContrastingShade) {
    GameObject* bg = GameObject::CreateUI("Backdrop");
    auto* backdrop = bg->AddComponent<Image>();
    backdrop->color = Color(0x83 / 255.f, 0xcc / 255.f, 0x28 / 255.f);
    GameObject* go = GameObject::CreateUI("Label");
    go->AddComponent<Text>()->text = "3";
    auto* outline = go->AddComponent<TextOutline>();
    outline->backdrop = backdrop;
    outline->LateUpdate();
    EXPECT_EQ(outline->effectColor, ContrastingShade(backdrop->color, 4.5f));
    backdrop->color = Color(1, 0.9f, 0.8f);  // another theme
    outline->LateUpdate();
    EXPECT_EQ(outline->effectColor, ContrastingShade(backdrop->color, 4.5f));
    EXPECT_EQ(go->GetComponent<Text>()->editableQuads().front().colors[0], outline->effectColor);
}

}  // namespace
