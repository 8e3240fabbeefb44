/*
 * Adds up the children's heights every frame and writes the sum to both the layout element and the
 * rectangle, whichever exist.
 */
#include "game/framework/LayoutElementPreferredHeightSetter.h"

#include <algorithm>

namespace tallowen {

void LayoutElementPreferredHeightSetter::Update() {
    if (!rect) rect = gameObject()->rectTransform();
    if (!layout) layout = GetComponent<LayoutElement>();
    float sum = 0;
    for (int i = 0; i < transform()->childCount(); ++i) {
        GameObject* child = transform()->GetChild(i)->gameObject();
        if (!child->activeInHierarchy()) continue;
        // A negative height counts as 0: 40, -1 and 60 give 100.
        if (auto* e = child->GetComponent<LayoutElement>()) sum += std::max(0.0f, e->preferredHeight);
    }
    if (layout) layout->preferredHeight = sum;
    if (rect) rect->SetSizeWithCurrentAnchors(Axis::Vertical, sum);
}

}  // namespace tallowen
