#pragma once
// Makes a container as tall as its active children's preferred heights, every frame, so a list of
// sections whose heights change lays out right. A child without a layout element counts as 0.
#include "engine/ui/LayoutElement.h"
#include "game/GameCommon.h"

namespace tallowen {

class LayoutElementPreferredHeightSetter : public Component {
public:
    Ref<RectTransform> rect;
    Ref<LayoutElement> layout;
    void Update() override;
};

}  // namespace tallowen
