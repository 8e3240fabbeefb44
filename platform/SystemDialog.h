#pragma once
// The phone's own dialogs and screens as the stand-ins draw them over the game: a dimmed backdrop
// that takes every click, a card with a title, a message and a row of buttons. Each button closes
// the dialog first and then runs its action. Built on the engine's UI, on a canvas above the game's.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace platform {

struct SystemDialogButton {
    std::string name;     // the object's name, for scripts and tests
    std::string caption;  // what the player reads
    std::function<void()> action;
};

class SystemDialog {
public:
    static constexpr int kSortingOrder = 32100;
    // `name` names the root object; `fullScreen` draws an opaque page instead of a card.
    static engine::GameObject* Open(const std::string& name, const std::string& title,
                                    const std::string& message, std::vector<SystemDialogButton> buttons,
                                    bool fullScreen = false);
    // The card, for stand-ins that add their own parts (the review card's stars).
    static engine::Transform* Card(engine::GameObject* dialog);
    static void Close(engine::GameObject* dialog);
    // Presses the named button of the open dialog `dialogName`; false when there is none.
    static bool Press(const std::string& dialogName, const std::string& buttonName);
    static bool IsOpen(const std::string& dialogName);
};

}  // namespace platform
