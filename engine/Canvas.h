#pragma once
// The root of a UI tree. Its rectangle covers the screen, scaled from a reference resolution so UI
// units are the same on every window size: one canvas unit is one pixel at the reference size.
// World positions of UI objects are screen pixels (origin bottom-left).
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Canvas : public Component {
public:
    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;  // 0: scale by width, 1: by height, between: geometric blend
    int sortingOrder = 0;

    float scaleFactor() const;
    // Places the canvas over the screen as it is now; the frame loop does this every frame.
    void UpdateRect();
    static void UpdateAll();
    // Enabled canvases, in the order they were enabled.
    static const std::vector<Canvas*>& all();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
