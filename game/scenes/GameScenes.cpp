#include "game/scenes/GameScenes.h"

#include "engine/Canvas.h"
#include "game/GameCommon.h"

namespace tallowen {

namespace {
// Stands in until the boot and game scenes exist: shows that a run starts, steps and quits.
class PlaceholderGreeter : public Component {
public:
    void Start() override { Debug::Log("Placeholder: scene started"); }
};

void BuildPlaceholder() {
    GameObject* canvas = GameObject::CreateUI("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<PlaceholderGreeter>();
}
}  // namespace

void RegisterGameScenes() { SceneManager::RegisterScene("Placeholder", BuildPlaceholder); }

std::string FirstSceneName() { return "Placeholder"; }

}  // namespace tallowen
