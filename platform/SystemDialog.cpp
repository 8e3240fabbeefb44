#include "platform/SystemDialog.h"

#include <algorithm>
#include <map>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/UiBuild.h"

namespace platform {

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::ImageShape;
using engine::Text;
using engine::Transform;
using engine::Vector2;

namespace {
constexpr Color kDim{0, 0, 0, 0.55f};
constexpr Color kPage{0.96f, 0.97f, 0.98f, 1};
constexpr Color kCardColour{0.97f, 0.97f, 0.99f, 1};
constexpr Color kInk{0.1f, 0.11f, 0.14f, 1};
constexpr Color kMutedInk{0.33f, 0.35f, 0.4f, 1};
constexpr Color kAccent{0.16f, 0.42f, 0.85f, 1};

std::map<std::string, engine::Ref<GameObject>>& Open_() {
    static std::map<std::string, engine::Ref<GameObject>> open;
    return open;
}

using ui::Fill;
using ui::Label;
}  // namespace

GameObject* SystemDialog::Open(const std::string& name, const std::string& title, const std::string& message,
                               std::vector<SystemDialogButton> buttons, bool fullScreen) {
    GameObject* root = GameObject::CreateUI(name);
    engine::DontDestroyOnLoad(root);
    root->AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
    GameObject* backdrop = GameObject::CreateUI("Backdrop", root->transform());
    backdrop->rectTransform()->Stretch();
    Fill(backdrop, fullScreen ? kPage : kDim, ImageShape::Rectangle, 0, true);

    float width = fullScreen ? 1000.f : 860.f;
    int rows = static_cast<int>(buttons.size());
    bool stacked = rows > 2 || fullScreen;
    float buttonsHeight = stacked ? rows * 130.f : 130.f;
    // A question with no message under its title (the permission request) gets a card that ends
    // just under the title, as the phone's own does, rather than an empty band.
    bool titleOnly = message.empty() && !fullScreen;
    float height = fullScreen ? 1600.f : (titleOnly ? 280.f : 420.f) + buttonsHeight;
    GameObject* card = GameObject::CreateUI("Card", root->transform());
    card->rectTransform()->anchoredPosition = {0, 0};
    card->rectTransform()->sizeDelta = {width, height};
    if (!fullScreen) Fill(card, kCardColour, ImageShape::RoundedRectangle, 48);

    float top = height / 2;
    Label(card->transform(), "Title", title, {0, top - 110}, {width - 100, 110}, 50, kInk,
          engine::FontStyle::Bold);
    if (!titleOnly)
        Label(card->transform(), "Message", message, {0, top - 270}, {width - 100, 200}, 38, kMutedInk);

    for (int i = 0; i < rows; ++i) {
        Vector2 pos;
        Vector2 size;
        if (stacked) {
            pos = {0, -height / 2 + buttonsHeight - 65.f - i * 130.f};
            size = {width - 120, 110};
        } else {
            float w = (width - 120) / rows;
            pos = {-(width - 120) / 2 + w * (i + 0.5f), -height / 2 + 90};
            size = {w - 20, 110};
        }
        GameObject* b = GameObject::CreateUI(buttons[i].name.c_str(), card->transform());
        b->rectTransform()->anchoredPosition = pos;
        b->rectTransform()->sizeDelta = size;
        Fill(b, i == rows - 1 ? kAccent : Color{0.9f, 0.91f, 0.94f, 1}, ImageShape::RoundedRectangle, 55,
             true);
        auto* button = b->AddComponent<engine::Button>();
        Label(b->transform(), "Text", buttons[i].caption, {0, 0}, size, 40,
              i == rows - 1 ? Color{1, 1, 1, 1} : kAccent, engine::FontStyle::Bold);
        engine::Ref<GameObject> self(root);
        auto action = buttons[i].action;
        button->onClick.AddListener([self, action] {
            if (!self) return;
            Close(self.get());
            if (action) action();
        });
    }
    Open_()[name] = engine::Ref<GameObject>(root);
    return root;
}

Transform* SystemDialog::Card(GameObject* dialog) {
    return dialog ? dialog->transform()->Find("Card") : nullptr;
}

void SystemDialog::Close(GameObject* dialog) {
    if (!dialog) return;
    for (auto it = Open_().begin(); it != Open_().end();)
        it = (!it->second || it->second.get() == dialog) ? Open_().erase(it) : std::next(it);
    dialog->SetActive(false);
    engine::Object::Destroy(dialog);
}

bool SystemDialog::Press(const std::string& dialogName, const std::string& buttonName) {
    auto it = Open_().find(dialogName);
    if (it == Open_().end() || !it->second) return false;
    Transform* b = it->second->transform()->Find("Card/" + buttonName);
    if (!b) return false;
    auto* button = b->gameObject()->GetComponent<engine::Button>();
    if (!button) return false;
    button->onClick.Invoke();
    return true;
}

bool SystemDialog::IsOpen(const std::string& dialogName) {
    auto it = Open_().find(dialogName);
    return it != Open_().end() && it->second;
}

}  // namespace platform
