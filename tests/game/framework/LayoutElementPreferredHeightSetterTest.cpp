/*
 * Puts a height setter on a box with three children and checks after each frame that the box's
 * preferred height, and its laid-out height, equal the sum over the active children.
 */
#include <gtest/gtest.h>

#include "engine/backends/headless/HeadlessRunner.h"
#include "game/framework/LayoutElementPreferredHeightSetter.h"

namespace tallowen {
namespace {

TEST(LayoutElementPreferredHeightSetter, SumsTheActiveChildrenEveryFrame) {
    HeadlessRunner run;
    GameObject* box = GameObject::CreateUI("Box");
    auto* own = box->AddComponent<LayoutElement>();
    box->AddComponent<LayoutElementPreferredHeightSetter>();
    std::vector<LayoutElement*> kids;
    for (float h : {580.f, 180.f, 180.f}) {
        auto* e = GameObject::CreateUI("Child", box->transform())->AddComponent<LayoutElement>();
        e->preferredHeight = h;
        kids.push_back(e);
    }
    // The inactive child drops out of the sum: 580 + 180 = 760. Raising the second child to 580
    // later gives 1160 on the next frame, with no call to the setter.
    kids[2]->gameObject()->SetActive(false);
    run.Frame();
    EXPECT_EQ(own->preferredHeight, 760);
    EXPECT_EQ(box->rectTransform()->rect().height, 760);
    kids[1]->preferredHeight = 580;  // a section opened
    run.Frame();
    EXPECT_EQ(box->rectTransform()->rect().height, 1160);
}

}  // namespace
}  // namespace tallowen
