/*
 * Keeps a selected position within the options and builds the popup list from ordinary UI objects
 * on demand. Every value change goes through Set, which clamps, updates the caption and then
 * notifies. Show creates a catcher and a list under the outermost canvas, and a press on the
 * catcher or on a row comes back through Hide. The list reference doubles as the open flag, so
 * Show and Hide must keep it in step with the objects.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace engine {

namespace {
Transform* RootCanvasOf(const GameObject* go) {
    // Keeps overwriting on the way up, so the outermost canvas wins and the list isn't confined to
    // a nested one.
    Transform* found = nullptr;
    for (const GameObject* g = go; g; g = g->parent())
        if (g->GetComponent<Canvas>()) found = g->transform();
    return found;
}
}  // namespace

void Dropdown::Set(int v, bool notify) {
    int count = static_cast<int>(options.size());
    // With three options, 7 becomes 2 and -1 becomes 0. The empty case is split off because clamp
    // needs an upper bound no lower than the lower one.
    int next = count == 0 ? 0 : std::clamp(v, 0, count - 1);
    // The caption is refreshed even when the position stands, since the option's text may have
    // been edited.
    if (next == value_) {
        RefreshShownValue();
        return;
    }
    value_ = next;
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::SetValue(int v) {
    Set(v, true);
}
void Dropdown::SetValueWithoutNotify(int v) {
    Set(v, false);
}

void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts) options.push_back({t});
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    if (!captionText) return;
    captionText->text = value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[value_].text : "";
}

bool Dropdown::HandleScriptClick() {
    if (!IsInteractable()) return false;
    expanded() ? Hide() : Show();
    return true;
}

void Dropdown::Show() {
    if (expanded() || !IsInteractable()) return;
    Transform* canvas = RootCanvasOf(gameObject());
    auto* self = gameObject()->rectTransform();
    if (!canvas || !self) return;

    // Clicks outside the list land on the catcher and close it.
    GameObject* blocker = GameObject::CreateUI("Blocker", canvas);
    blocker->rectTransform()->Stretch();
    auto* catcher = blocker->AddComponent<Image>();
    // Hit testing looks at the rectangle and not the colour, so an invisible image still catches
    // presses.
    catcher->color = Color::Clear();
    blocker->AddComponent<Button>()->onClick.AddListener([this] { Hide(); });
    blocker_ = blocker;

    Vector3 corners[4];
    self->GetWorldCorners(corners);
    // Corners are in world units but sizeDelta is in canvas units: a 300 wide dropdown at scale
    // 1.5 gives a 200 wide list.
    float canvasScale = canvas->lossyScale().x > 0 ? canvas->lossyScale().x : 1;
    float width = (corners[3].x - corners[0].x) / canvasScale;
    float rowHeight = (corners[1].y - corners[0].y) / canvasScale;
    if (rowHeight <= 0) rowHeight = 80;

    GameObject* list = GameObject::CreateUI("Dropdown List", canvas);
    auto* lrt = list->rectTransform();
    lrt->pivot = {0, 1};
    lrt->sizeDelta = {width, rowHeight * static_cast<float>(options.size())};
    // Hangs below the dropdown, unless the screen ends first and there is more room above it.
    const float listHeight = lrt->sizeDelta.y * canvasScale;
    const float roomBelow = corners[0].y, roomAbove = static_cast<float>(Screen::height()) - corners[1].y;
    // On a screen 1000 high, a dropdown spanning 200 to 280 with a 400 high list has 200 below and
    // 720 above, so the list opens upwards.
    if (listHeight > roomBelow && roomAbove > roomBelow) {
        lrt->pivot = {0, 0};
        lrt->SetPosition(corners[1]);
    } else {
        lrt->SetPosition(corners[0]);
    }
    list->AddComponent<Image>()->color = listColor;
    list_ = list;

    float fontSize = captionText ? captionText->fontSize : 36;
    for (size_t i = 0; i < options.size(); ++i) {
        GameObject* item = GameObject::CreateUI("Item " + std::to_string(i), lrt);
        auto* irt = item->rectTransform();
        irt->anchorMin = {0, 1};
        irt->anchorMax = {1, 1};
        irt->pivot = {0.5f, 1};
        irt->sizeDelta = {0, rowHeight};
        // Rows hang from the list's top edge: at height 80, row 2 sits at -160.
        irt->anchoredPosition = {0, -rowHeight * static_cast<float>(i)};
        auto* bg = item->AddComponent<Image>();
        bg->color = static_cast<int>(i) == value_ ? Color(0.85f, 0.9f, 1, 1) : listColor;
        int position = static_cast<int>(i);
        item->AddComponent<Button>()->onClick.AddListener([this, position] {
            // Closes first, so value listeners already see the dropdown collapsed.
            Hide();
            SetValue(position);
        });
        GameObject* label = GameObject::CreateUI("Text", irt);
        label->rectTransform()->Stretch();
        auto* t = label->AddComponent<Text>();
        t->text = options[i].text;
        t->fontSize = fontSize;
        t->color = itemTextColor;
        t->raycastTarget = false;
    }
}

void Dropdown::Hide() {
    if (auto* l = list_.get()) Destroy(l);
    if (auto* b = blocker_.get()) Destroy(b);
    // Clearing the references makes expanded() false at once, and a repeated Hide does nothing.
    list_.reset();
    blocker_.reset();
}

}  // namespace engine
