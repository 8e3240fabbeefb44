#include "engine/Gui.h"

#include <vector>

#include "engine/Canvas.h"
#include "engine/EngineContext.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

Color GUI::backgroundColor = Color::White();

namespace {

// What a GUI button's object carries: script clicks wait here for the next pass.
class GuiControl : public Component {
public:
    bool scriptClicked = false;
    bool HandleScriptClick() override {
        scriptClicked = true;
        return true;
    }
};

// The skin's look before anything changes it: grey plates that the background colour tints.
constexpr Color kPlate{0.55f, 0.55f, 0.55f, 0.95f};

struct GuiState {
    GUISkin skin;
    Ref<GameObject> root;
    std::vector<Ref<GameObject>> controls;
    size_t used = 0;
    bool passRunning = false;
    // The control under the pointer when it went down: a click needs press and release on it.
    size_t pressedIndex = SIZE_MAX;
    std::string pressedCaption;
};

GuiState& G() {
    return EngineContext::State<GuiState>();
}

GameObject* Root() {
    GuiState& g = G();
    if (!g.root) {
        GameObject* root = GameObject::CreateUI("GUI");
        DontDestroyOnLoad(root);
        auto* canvas = root->AddComponent<Canvas>();
        // Above the game's canvases; below the ads SDK's screens, which cover everything on a phone.
        canvas->sortingOrder = 31000;
        g.root = root;
        g.controls.clear();
    }
    auto* canvas = g.root->GetComponent<Canvas>();
    // One canvas unit per pixel, whatever the window: GUI rectangles are pixels.
    canvas->referenceResolution = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    canvas->UpdateRect();
    return g.root.get();
}

// The pool's object for the next control, made or reused.
GameObject* NextControl(const std::string& caption, Rect position) {
    GuiState& g = G();
    GameObject* root = Root();
    size_t index = g.used++;
    if (index >= g.controls.size() || !g.controls[index]) {
        GameObject* go = GameObject::CreateUI(caption, root->transform());
        go->AddComponent<Image>();
        go->AddComponent<GuiControl>();
        GameObject* label = GameObject::CreateUI("Text", go->transform());
        label->rectTransform()->Stretch();
        label->AddComponent<Text>()->raycastTarget = false;
        if (index >= g.controls.size())
            g.controls.emplace_back(go);
        else
            g.controls[index] = go;
    }
    GameObject* go = g.controls[index].get();
    if (go->name() != caption) {
        go->SetName(caption);
        go->GetComponent<GuiControl>()->scriptClicked = false;  // another control now
    }
    go->SetActive(true);
    RectTransform* rt = go->rectTransform();
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    rt->anchoredPosition = {position.x, -position.y};
    rt->sizeDelta = {position.width, position.height};
    return go;
}

bool IsUnder(const GameObject* go, const GameObject* root) {
    for (; go; go = go->parent())
        if (go == root) return true;
    return false;
}

// The pointer is over the control and no canvas drawn above the GUI covers it there.
bool PointerIn(Rect position) {
    Vector3 m = Input::mousePosition();
    float y = static_cast<float>(Screen::height()) - m.y;
    bool inside = m.x >= position.x && m.x < position.x + position.width && y >= position.y &&
                  y < position.y + position.height;
    if (!inside) return false;
    Graphic* top = EventSystem::RaycastTopmost({m.x, m.y});
    return !top || IsUnder(top->gameObject(), G().root.get());
}

}  // namespace

GUISkin* GUI::skin() {
    return &G().skin;
}

bool GUI::Button(Rect position, const std::string& text) {
    GuiState& g = G();
    size_t index = g.used;
    GameObject* go = NextControl(text, position);
    auto* plate = go->GetComponent<Image>();
    plate->color = {kPlate.r * backgroundColor.r, kPlate.g * backgroundColor.g, kPlate.b * backgroundColor.b,
                    kPlate.a * backgroundColor.a};
    plate->shape = ImageShape::RoundedRectangle;
    plate->cornerRadius = 6;
    plate->raycastTarget = true;  // the debug layer takes the clicks it is drawn over
    auto* label = go->transform()->Find("Text")->gameObject()->GetComponent<Text>();
    label->text = text;
    label->fontSize =
        static_cast<float>(g.skin.button.fontSize > 0 ? g.skin.button.fontSize : kDefaultFontSize);
    label->color = g.skin.button.textColor;
    label->alignment = TextAnchor::MiddleCenter;

    auto* control = go->GetComponent<GuiControl>();
    if (control->scriptClicked) {
        control->scriptClicked = false;
        return true;
    }
    if (Input::GetMouseButtonDown(0) && PointerIn(position)) {
        g.pressedIndex = index;
        g.pressedCaption = text;
    }
    return Input::GetMouseButtonUp(0) && g.pressedIndex == index && g.pressedCaption == text &&
           PointerIn(position);
}

void GUI::Label(Rect position, const std::string& text) {
    GuiState& g = G();
    GameObject* go = NextControl(text, position);
    auto* plate = go->GetComponent<Image>();
    plate->color = {0, 0, 0, 0};
    plate->raycastTarget = false;
    auto* label = go->transform()->Find("Text")->gameObject()->GetComponent<Text>();
    label->text = text;
    label->fontSize =
        static_cast<float>(g.skin.label.fontSize > 0 ? g.skin.label.fontSize : kDefaultFontSize);
    label->color = g.skin.label.textColor;
    label->alignment = TextAnchor::MiddleLeft;
}

void GUI::RunPass() {
    GuiState& g = G();
    if (g.passRunning) return;
    g.passRunning = true;
    backgroundColor = Color::White();
    g.skin = GUISkin{};
    g.used = 0;
    // The list is taken first: controls made during the pass are objects too. Plain pointers hold:
    // destruction waits for the end of the frame.
    static std::vector<Component*> components;
    components.clear();
    World::GuiComponents(components);
    for (Component* c : components)
        if (c->isActiveAndEnabled()) c->OnGUI();
    for (size_t i = g.used; i < g.controls.size(); ++i)
        if (g.controls[i]) g.controls[i]->SetActive(false);
    if (Input::GetMouseButtonUp(0) || !Input::GetMouseButton(0)) g.pressedIndex = SIZE_MAX;
    g.passRunning = false;
}

}  // namespace engine
