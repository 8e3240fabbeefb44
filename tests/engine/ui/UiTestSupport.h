#pragma once
// A canvas over the 540x960 test window and helpers to put widgets on it at screen rectangles.
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"

namespace uitest {

// A root canvas; at 540x960 its scale is 0.5, so canvas units are half pixels.
inline engine::GameObject* MakeCanvas(const char* name = "Canvas", int sortingOrder = 0) {
    auto* go = engine::GameObject::CreateUI(name);
    auto* c = go->AddComponent<engine::Canvas>();
    c->sortingOrder = sortingOrder;
    c->UpdateRect();
    return go;
}

// A child covering the screen rectangle [x, x+w) x [y, y+h) in pixels, with an Image.
inline engine::GameObject* MakeBox(engine::Transform* parent, const char* name, float x, float y, float w,
                                   float h) {
    auto* go = engine::GameObject::CreateUI(name, parent);
    auto* rt = go->rectTransform();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    float s = parent->lossyScale().x;
    rt->sizeDelta = {w / s, h / s};
    rt->anchoredPosition = {0, 0};
    rt->SetPosition({x, y, 0});
    go->AddComponent<engine::Image>();
    return go;
}

}  // namespace uitest
