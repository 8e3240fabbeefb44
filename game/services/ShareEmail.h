#pragma once
// Shares a feedback mail, the player's name and message taken from two input fields, addressed to the
// studio's support address. A confirmed share sends "share_feedback".
#include <string>

#include "engine/ui/InputField.h"
#include "game/GameCommon.h"

namespace tallowen {

class ShareEmail : public Component {
public:
    static std::string supportAddress;  // a setting
    Ref<InputField> NameText;
    Ref<InputField> FeedbackText;

    void ShareEmailNow();
};

}  // namespace tallowen
