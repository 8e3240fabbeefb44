#pragma once
// A colour gradient: colour keys at times 0..1, blended linearly between them and held past the ends.
#include <vector>

#include "engine/Math.h"

namespace engine {

class Gradient {
public:
    struct Key {
        Color color;
        float time = 0;  // 0..1
    };
    std::vector<Key> colorKeys;  // sorted by time

    Color Evaluate(float time) const;
};

}  // namespace engine
