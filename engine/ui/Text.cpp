/*
 * Turns a label's text into character quads through one layout function held in the engine
 * context, and caches the result beside the inputs it was made from. Effects work on a second
 * copy, taken from that cache at the first edit and kept until ClearEdits.
 */
#include "engine/ui/Text.h"

#include "engine/EngineContext.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {

namespace {
struct LayoutState {
    Text::Layout layout = nullptr;  // installed by the renderer
};
Text::Layout& CurrentLayout() {
    return EngineContext::State<LayoutState>().layout;
}
}  // namespace

void Text::SetLayout(Layout layout) {
    CurrentLayout() = layout;
}

const std::vector<CharQuad>& Text::quads() {
    Rect r;
    if (auto* rt = gameObject() ? gameObject()->rectTransform() : nullptr) r = rt->rect();
    if (!CurrentLayout()) {
        laidOut_.clear();
        return laidOut_;
    }
    if (text != laidText_ || fontSize != laidSize_ || fontStyle != laidStyle_ || alignment != laidAlign_ ||
        !(r == laidRect_)) {
        laidOut_ = CurrentLayout()(*this, r);
        laidText_ = text;
        laidSize_ = fontSize;
        laidStyle_ = fontStyle;
        laidAlign_ = alignment;
        laidRect_ = r;
        laidColor_ = color;
    }
    // A new colour needs no new layout, but the quads carry it: effects copy them each frame.
    if (!(color == laidColor_)) {
        for (auto& q : laidOut_)
            for (auto& c : q.colors) c = color;
        laidColor_ = color;
    }
    return laidOut_;
}

std::vector<CharQuad>& Text::editableQuads() {
    // Copied once per round of edits, so several effects build on each other's changes. Until
    // ClearEdits runs, a new text or colour does not reach this copy.
    if (!edited_) {
        edited_quads_ = quads();
        edited_ = true;
    }
    return edited_quads_;
}

}  // namespace engine
