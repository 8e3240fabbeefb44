#pragma once
// The primary pointer (mouse button or first touch) and the keyboard, as seen during this frame.
// Positions are screen pixels with the origin at the bottom-left and y growing upwards.
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace engine {

enum class Key {
    None,
    Escape,
    Space,
    Return,
    Backspace,
    Tab,
    Up,
    Down,
    Left,
    Right,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12
};

class Input {
public:
    static bool GetMouseButtonDown(int button);  // pressed during this frame (only button 0 exists)
    static bool GetMouseButton(int button);      // held
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();
    static bool GetKeyDown(Key key);

    // Key names as scripts and settings write them: "escape", "space", "a", "5", "f1"...
    static Key KeyFromName(std::string_view name);
    static std::string NameOf(Key key);

    // Backends feed these; the frame loop calls BeginFrame before reading a new frame's events.
    static void BeginFrame();
    static void PointerDown(Vector2 screenPosition);
    static void PointerUp(Vector2 screenPosition);
    static void PointerMove(Vector2 screenPosition);
    static void KeyDown(Key key);
    static void Reset();
};

}  // namespace engine
