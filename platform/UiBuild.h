#pragma once
// Small builders for the screens the platform stand-ins draw over the game (adverts, system
// dialogs, the share sheet): a placed rectangle, a filled shape, a label.
#include <string>

#include "engine/GameObject.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace platform::ui {

engine::RectTransform* Place(engine::GameObject* go, engine::Vector2 pos, engine::Vector2 size);

// A shape that lets clicks through unless `takesClicks`.
engine::Image* Fill(engine::GameObject* go, engine::Color c,
                    engine::ImageShape shape = engine::ImageShape::Rectangle, float radius = 0,
                    bool takesClicks = false);

// A label that never takes clicks.
engine::Text* Label(engine::Transform* parent, const char* name, const std::string& text, engine::Vector2 pos,
                    engine::Vector2 size, float fontSize, engine::Color color,
                    engine::FontStyle style = engine::FontStyle::Normal);

}  // namespace platform::ui
