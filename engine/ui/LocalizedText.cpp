#include "engine/ui/LocalizedText.h"

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Localization.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
std::vector<LocalizedText*>& Enabled() {
    static std::vector<LocalizedText*> v;
    return v;
}
}  // namespace

void LocalizedText::SetKey(std::string key) {
    key_ = std::move(key);
    Refresh();
}

void LocalizedText::Refresh() {
    if (key_.empty()) return;
    if (auto* label = GetComponent<Text>()) label->text = Localization::Get(key_);
}

void LocalizedText::OnEnable() {
    Enabled().push_back(this);
    Refresh();
}

void LocalizedText::OnDisable() {
    std::erase(Enabled(), this);
}

void LocalizedText::RefreshAll() {
    auto all = Enabled();  // a refresh may enable or disable others
    for (auto* t : all)
        if (std::find(Enabled().begin(), Enabled().end(), t) != Enabled().end()) t->Refresh();
}

}  // namespace engine
