#pragma once
// The UI kit's popup window. Open puts a full-screen dimming background directly behind the popup
// (same parent, the sibling just before it) and scales the popup in from wherever it starts (the
// popup service sets zero). Close makes the popup ignore clicks at once, scales it out, fades the
// background and, after `destroyDelay`, destroys both. Animations run on real time so a paused game
// still shows and dismisses popups. Popups stacked under one parent share one dim layer: only the
// top open one shows its background, as dark as the darkest of theirs, so the screen and the covered
// panels under it are dimmed once and evenly. See Popup.md for the states.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class Image;

class Popup : public Component {
public:
    float openSeconds = 0.25f;
    float closeSeconds = 0.2f;
    float destroyDelay = 0.3f;  // from Close until both objects are destroyed; at least closeSeconds
    bool animateOpen = true;    // false: the popup keeps the scale it has when opened
    Color backgroundColor{0, 0, 0, 0.6f};

    void Open();
    void Close();  // a second call, or one before Open, is harmless
    bool isOpen() const { return opened_ && !closing_; }
    bool isClosing() const { return closing_; }
    GameObject* background() const { return background_.get(); }

    // The popup component on `go` or on its nearest ancestor that has one.
    static Popup* Owning(GameObject* go);

    ~Popup() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    Routine OpenAnimation();
    Routine CloseAnimation();
    void SetBackgroundAlpha(float alpha);
    void ShowDim();
    static std::vector<const Popup*>& Opened();
    Ref<GameObject> background_;
    Ref<Image> backgroundImage_;  // the background's, looked up once
    float dimAlpha_ = 0;          // what this popup's own animation asks of its background
    RoutineHandle animation_;
    bool opened_ = false;
    bool closing_ = false;
};

}  // namespace engine
