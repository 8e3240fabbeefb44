/*
 * Finds the first sorted key at or after the time and blends from the key before it.
 */
#include "engine/Gradient.h"

namespace engine {

Color Gradient::Evaluate(float time) const {
    if (colorKeys.empty()) return Color::White();
    if (time <= colorKeys.front().time) return colorKeys.front().color;
    for (size_t i = 1; i < colorKeys.size(); ++i) {
        const Key& a = colorKeys[i - 1];
        const Key& b = colorKeys[i];
        if (time <= b.time) {
            float span = b.time - a.time;
            // With keys at 0.2 and 0.6, time 0.3 blends by 0.1 / 0.4 = 0.25.
            return span <= 0 ? b.color : Color::Lerp(a.color, b.color, (time - a.time) / span);
        }
    }
    return colorKeys.back().color;
}

}  // namespace engine
