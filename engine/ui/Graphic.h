#pragma once
// Things a canvas draws hold what to draw; the renderer decides how. A graphic fills its object's
// RectTransform rectangle.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;  // takes pointer clicks (widgets under it don't see them)
};

}  // namespace engine
