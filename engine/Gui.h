#pragma once
// The immediate-mode GUI: components draw controls from their OnGUI, every frame, and a control's
// call answers whether it was clicked in this pass. Debug panels use it; the game's own screens are
// canvases and widgets.
//
// The frame loop runs one GUI pass per frame, after LateUpdate: it calls OnGUI of every active and
// enabled component, in hierarchy order. GUI rectangles are screen pixels from the top-left corner,
// y growing downwards, as immediate-mode GUIs measure them.
//
// Drawing: each control of the pass is shown on the GUI's own canvas (the "GUI" object, kept across
// scene loads), above the game's canvases and below the ads SDK's full-screen ones; a control drawn
// in one pass and not in the next is gone. A pointer over a canvas drawn above the GUI clicks nothing.
// A button is a GameObject named after its caption, so a script or test clicks it with
// `click GUI/<caption>`; such a click is reported by that button in the next pass, as a pointer
// click (pressed and released inside it) is in the pass of the frame it is released.
#include <string>

#include "engine/Math.h"

namespace engine {

struct GUIStyle {
    int fontSize = 0;  // 0: the style's own default
    Color textColor = Color::White();
};

struct GUISkin {
    GUIStyle button;
    GUIStyle label;
};

class GUI {
public:
    // Tints every control's background drawn after it is set; reset to white before each pass.
    static Color backgroundColor;
    // The current skin; its styles are reset to their defaults before each pass.
    static GUISkin* skin();

    // A button filling `position` with `text` on it; true in the pass that reports its click.
    static bool Button(Rect position, const std::string& text);
    // A text in `position`.
    static void Label(Rect position, const std::string& text);

    // Frame loop only.
    static void RunPass();
    // The font size a button uses when its style leaves it at 0.
    static constexpr int kDefaultFontSize = 24;
};

}  // namespace engine
