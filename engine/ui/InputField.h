#pragma once
// A one-line text entry. A click focuses it; while focused, letter, digit and space keys type and
// backspace deletes; Return, Escape or a press elsewhere ends the editing.
#include <string>

#include "engine/Object.h"
#include "engine/ui/Listeners.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class InputField : public Selectable {
public:
    Ref<Text> textComponent;  // shows the text
    int characterLimit = 0;   // 0: no limit (in characters)
    Listeners<const std::string&> onValueChanged;

    const std::string& text() const { return text_; }
    void SetText(std::string t);  // listeners run only on a change
    void SetTextWithoutNotify(std::string t);

    bool isFocused() const;
    void Focus();
    void Unfocus();
    static InputField* focused();

    void OnPointerPress(Vector2) override { Focus(); }
    bool HandleScriptClick() override;
    void Update() override;
    void OnEnable() override { Refresh(); }
    void OnDisable() override { Unfocus(); }

private:
    void Set(std::string t, bool notify);
    void Refresh();
    std::string text_;
};

}  // namespace engine
