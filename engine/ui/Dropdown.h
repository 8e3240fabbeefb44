#pragma once
// A choice among text options. `value` is the selected position. A click opens a list of the options
// above everything else on its canvas (with a full-screen catcher behind it that closes the list);
// choosing an item selects it and closes the list. Listeners run only when the position changes.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/ui/Listeners.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class Dropdown : public Selectable {
public:
    struct OptionData {
        std::string text;
    };
    std::vector<OptionData> options;
    Ref<Text> captionText;  // shows the selected option's text
    Listeners<int> onValueChanged;
    Color listColor{0.97f, 0.97f, 0.98f, 1};
    Color itemTextColor = Color::Black();

    int value() const { return value_; }
    // Clamped to the options (0 when there are none); listeners run only on a change.
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void ClearOptions();  // also selects position 0, without notifying
    void AddOptions(const std::vector<std::string>& texts);
    void RefreshShownValue();

    void Show();  // opens the list; item objects are named "Item 0", "Item 1", ...
    void Hide();
    bool expanded() const { return static_cast<bool>(list_); }
    GameObject* listObject() const { return list_.get(); }

    void OnPointerPress(Vector2) override { expanded() ? Hide() : Show(); }
    bool HandleScriptClick() override;
    void OnEnable() override { RefreshShownValue(); }
    void OnDisable() override { Hide(); }
    void OnDestroy() override { Hide(); }

private:
    void Set(int v, bool notify);
    int value_ = 0;
    Ref<GameObject> list_, blocker_;
};

}  // namespace engine
