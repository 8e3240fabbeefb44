#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// A polyline in the object's local space, drawn on top of its canvas position.
class LineRenderer : public Component {
public:
    std::vector<Vector3> positions;
    float width = 4;
    Color color = Color::White();
};

}  // namespace engine
