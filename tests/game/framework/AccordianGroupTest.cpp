// Accordion sections and their group: first state, the one-open rule, taps and the first-open check.
#include <gtest/gtest.h>

#include "engine/backends/headless/HeadlessRunner.h"
#include "game/framework/AccordianButton.h"
#include "game/framework/AccordianGroup.h"

namespace tallowen {
namespace {

class AccordionTest : public ::testing::Test {
protected:
    // A section under `parent` with content, both markers and a layout element.
    AccordianButton* Section(Transform* parent, const std::string& name, AccordianGroup* group,
                             bool open = true) {
        GameObject* go = GameObject::CreateUI(name, parent);
        auto* b = go->AddComponent<AccordianButton>();
        b->layoutElement = go->AddComponent<LayoutElement>();
        b->Content = GameObject::CreateUI("Content", go->transform());
        b->OnTransform = GameObject::CreateUI("On", go->transform())->transform();
        b->OffTransform = GameObject::CreateUI("Off", go->transform())->transform();
        b->accordianGroup = group;
        b->open = open;
        return b;
    }
    AccordianGroup* Group(bool onlyOne) {
        auto* g = GameObject::CreateUI("Group")->AddComponent<AccordianGroup>();
        g->onlyOneCanOpen = onlyOne;
        return g;
    }
    // Each section as its height and whether content, on-marker and off-marker agree with it.
    std::vector<float> Heights(const std::vector<AccordianButton*>& sections) {
        std::vector<float> out;
        for (auto* s : sections) {
            bool open = s->layoutElement->preferredHeight == AccordianButton::kOpenHeight;
            EXPECT_EQ(s->open, open);
            EXPECT_EQ(s->Content->activeSelf(), open);
            EXPECT_EQ(s->OnTransform->gameObject()->activeSelf(), open);
            EXPECT_EQ(s->OffTransform->gameObject()->activeSelf(), !open);
            out.push_back(s->layoutElement->preferredHeight);
        }
        return out;
    }
    using H = std::vector<float>;
    HeadlessRunner run;
};

TEST_F(AccordionTest, OneOpenGroupOpensItsFirstChildThenFollowsTaps) {
    auto* g = Group(true);
    std::vector<AccordianButton*> s;
    for (const char* n : {"A", "B", "C"}) s.push_back(Section(g->transform(), n, g));
    // Sections start (joining, all closed) before the group's first-open check of the same frame
    // runs, or in the frame before it: either way the first frame ends with A open.
    run.Frame();
    EXPECT_TRUE(g->initialized);
    EXPECT_EQ(Heights(s), (H{580, 180, 180}));

    s[2]->OnPointerClick();
    EXPECT_EQ(Heights(s), (H{180, 180, 580}));
    s[2]->OnPointerClick();  // the open one closes; nothing else opens
    EXPECT_EQ(Heights(s), (H{180, 180, 180}));
    run.Frames(3);  // the first-open check happens once only
    EXPECT_EQ(Heights(s), (H{180, 180, 180}));
    EXPECT_EQ(g->accordianButtonList.size(), 3u);
}

TEST_F(AccordionTest, TapsRaiseTheEventWithTheNewState) {
    auto* b = Section(nullptr, "Alone", nullptr);
    std::vector<std::pair<AccordianButton*, bool>> heard;
    b->accordianOpenClosedEvent.AddListener([&](AccordianButton* x, bool open) {
        heard.push_back({x, open});
    });
    run.Frame();
    EXPECT_EQ(Heights({b}), H{580});  // a section without a group starts as its own flag says
    EXPECT_TRUE(run.Click("Alone"));
    b->OnPointerClick();
    EXPECT_EQ(heard, (std::vector<std::pair<AccordianButton*, bool>>{{b, false}, {b, true}}));
    b->ShowContent();  // opening from code raises nothing
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(AccordionTest, FreeGroupKeepsEachSectionsOwnState) {
    auto* g = Group(false);
    std::vector<AccordianButton*> s = {Section(g->transform(), "A", g),
                                       Section(g->transform(), "B", g, false),
                                       Section(g->transform(), "C", g)};
    run.Frames(2);
    EXPECT_EQ(Heights(s), (H{580, 180, 580}));
    s[1]->OnPointerClick();
    EXPECT_EQ(Heights(s), (H{580, 580, 580}));
    EXPECT_FALSE(g->initialized);
}

TEST_F(AccordionTest, AChildThatIsNoSectionKeepsTheFirstClosed) {
    auto* g = Group(true);
    std::vector<AccordianButton*> s = {Section(g->transform(), "A", g), Section(g->transform(), "B", g)};
    GameObject::CreateUI("Spacer", g->transform());
    run.Frames(3);
    EXPECT_FALSE(g->initialized);
    EXPECT_EQ(Heights(s), (H{180, 180}));
}

TEST_F(AccordionTest, ADestroyedSectionDropsItsListenersAndTheGroupSkipsIt) {
    auto* g = Group(true);
    std::vector<AccordianButton*> s = {Section(g->transform(), "A", g), Section(g->transform(), "B", g)};
    run.Frame();
    Object::Destroy(s[0]->gameObject());
    run.Frame();
    s[1]->OnPointerClick();  // the group closes the others, of which only a dead one is left
    EXPECT_EQ(Heights({s[1]}), H{580});
}

}  // namespace
}  // namespace tallowen
