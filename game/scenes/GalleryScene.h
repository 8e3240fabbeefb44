#pragma once
// A scene for looking at the framework's UI pieces on their own: the three text wobbles, an accordion
// of three sections with one open at a time, buttons that show each in-game toast and one that shares
// the screen through the share sheet.
// `tallowen --scene Gallery` opens it.
#include "game/GameCommon.h"

namespace tallowen::GalleryScene {

constexpr const char* kSceneName = "Gallery";

// Places its children one below the other from its top edge, each as tall as its layout element
// prefers, across its full width.
class VerticalStack : public Component {
public:
    float spacing = 0;
    void LateUpdate() override;
};

void Build();

}  // namespace tallowen::GalleryScene
