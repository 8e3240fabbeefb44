#include "platform/UiBuild.h"

namespace platform::ui {

engine::RectTransform* Place(engine::GameObject* go, engine::Vector2 pos, engine::Vector2 size) {
    engine::RectTransform* rt = go->rectTransform();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

engine::Image* Fill(engine::GameObject* go, engine::Color c, engine::ImageShape shape, float radius,
                    bool takesClicks) {
    auto* img = go->AddComponent<engine::Image>();
    img->color = c;
    img->shape = shape;
    img->cornerRadius = radius;
    img->raycastTarget = takesClicks;
    return img;
}

engine::Text* Label(engine::Transform* parent, const char* name, const std::string& text, engine::Vector2 pos,
                    engine::Vector2 size, float fontSize, engine::Color color, engine::FontStyle style) {
    engine::GameObject* go = engine::GameObject::CreateUI(name, parent);
    Place(go, pos, size);
    auto* t = go->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->fontStyle = style;
    t->raycastTarget = false;
    return t;
}

}  // namespace platform::ui
