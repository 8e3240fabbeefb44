#pragma once
// Beside a Text: shows the current language's text for `key` whenever it is enabled, when the key
// changes, and when the language is switched everywhere.
#include <string>

#include "engine/Component.h"

namespace engine {

class LocalizedText : public Component {
public:
    const std::string& key() const { return key_; }
    void SetKey(std::string key);  // and shows its text at once
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;

private:
    std::string key_;
    int listener_ = 0;  // while enabled: its language-change listener
};

}  // namespace engine
