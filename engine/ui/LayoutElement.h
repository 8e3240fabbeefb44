#pragma once
// Size hints a layout reads from an object; -1 means "no preference".
#include "engine/Component.h"

namespace engine {

class LayoutElement : public Component {
public:
    float preferredWidth = -1;
    float preferredHeight = -1;
};

}  // namespace engine
