/*
 * Keeps one shared snapshot of pointer and keyboard state, which the feeding calls write and the
 * query calls read. Presses and releases last until the next BeginFrame, while the held flag and
 * position carry over between frames. Key names are translated both ways from one small table plus
 * arithmetic on the Key enum.
 */
#include "engine/Input.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

#include "engine/EngineContext.h"

namespace engine {

namespace {
struct InputState {
    bool down = false, held = false, up = false;
    Vector2 position;
    std::set<Key> keysDown;
};
InputState& I() {
    return EngineContext::State<InputState>();
}

struct KeyName {
    Key key;
    const char* name;
};
// The count must match the entries: a spare slot would hold a null name, which KeyFromName would
// compare against.
constexpr std::array<KeyName, 9> kNamed{{{Key::Escape, "escape"},
                                         {Key::Space, "space"},
                                         {Key::Return, "return"},
                                         {Key::Backspace, "backspace"},
                                         {Key::Tab, "tab"},
                                         {Key::Up, "up"},
                                         {Key::Down, "down"},
                                         {Key::Left, "left"},
                                         {Key::Right, "right"}}};
}  // namespace

bool Input::GetMouseButtonDown(int button) {
    return button == 0 && I().down;
}
bool Input::GetMouseButton(int button) {
    return button == 0 && I().held;
}
bool Input::GetMouseButtonUp(int button) {
    return button == 0 && I().up;
}
Vector3 Input::mousePosition() {
    return Vector3(I().position);
}
bool Input::GetKeyDown(Key key) {
    return I().keysDown.count(key) > 0;
}

void Input::BeginFrame() {
    I().down = false;
    I().up = false;
    I().keysDown.clear();
}
void Input::PointerDown(Vector2 p) {
    I().down = true;
    I().held = true;
    I().position = p;
}
// Leaves `down` alone, so a tap that starts and ends within one frame reports both down and up,
// with held already false.
void Input::PointerUp(Vector2 p) {
    I().up = true;
    I().held = false;
    I().position = p;
}
void Input::PointerMove(Vector2 p) {
    I().position = p;
}
void Input::KeyDown(Key key) {
    if (key != Key::None) I().keysDown.insert(key);
}
void Input::Reset() {
    I() = InputState{};
}

// Case is ignored, and aliases such as "esc" are accepted although NameOf never returns them.
Key Input::KeyFromName(std::string_view raw) {
    std::string name;
    for (char c : raw) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& k : kNamed)
        if (name == k.name) return k.key;
    if (name == "back" || name == "esc") return Key::Escape;
    if (name == "enter") return Key::Return;
    // Relies on A to Z being consecutive in Key: "c" is A + 2. Digits and function keys need the
    // same.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'a'));
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Num0) + (name[0] - '0'));
    // Names come from script files: anything odd is simply no key, never an exception.
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // At most two digits reach stoi, so it cannot overflow. "F12" gives n = 12 and F1 + 11, "f0"
    // and "f13" give None, and a lone "f" was already taken as the letter.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
        std::all_of(name.begin() + 1, name.end(), digit)) {
        int n = std::stoi(name.substr(1));
        if (n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
    }
    return Key::None;
}

// Returns the lower-case name that KeyFromName reads back to the same key; "none" also reads back
// as None, by matching nothing.
std::string Input::NameOf(Key key) {
    for (auto& k : kNamed)
        if (k.key == key) return k.name;
    int v = static_cast<int>(key);
    if (v >= static_cast<int>(Key::A) && v <= static_cast<int>(Key::Z))
        return std::string(1, static_cast<char>('a' + v - static_cast<int>(Key::A)));
    if (v >= static_cast<int>(Key::Num0) && v <= static_cast<int>(Key::Num9))
        return std::string(1, static_cast<char>('0' + v - static_cast<int>(Key::Num0)));
    if (v >= static_cast<int>(Key::F1) && v <= static_cast<int>(Key::F12))
        return fmt::format("f{}", v - static_cast<int>(Key::F1) + 1);
    return "none";
}

}  // namespace engine
