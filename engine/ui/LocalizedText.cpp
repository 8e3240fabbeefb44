/*
 * Writes the localized text for a key into the Text on the same object, and follows language
 * changes only between OnEnable and OnDisable.
 */
#include "engine/ui/LocalizedText.h"

#include <utility>

#include "engine/GameObject.h"
#include "engine/Localization.h"
#include "engine/ui/Text.h"

namespace engine {

void LocalizedText::SetKey(std::string key) {
    key_ = std::move(key);
    Refresh();
}

void LocalizedText::Refresh() {
    // Without a key the label keeps the text it has.
    if (key_.empty()) return;
    if (auto* label = GetComponent<Text>()) label->text = Localization::Get(key_);
}

void LocalizedText::OnEnable() {
    listener_ = Localization::AddLanguageChanged([this] { Refresh(); });
    Refresh();
}

void LocalizedText::OnDisable() {
    Localization::RemoveLanguageChanged(std::exchange(listener_, 0));
}

}  // namespace engine
