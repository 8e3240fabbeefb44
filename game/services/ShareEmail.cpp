/*
 * Turns the two input fields into one share request and passes it to the platform's share sheet.
 * The callback captures nothing, so it does not depend on this component still existing when the
 * result arrives.
 */
#include "game/services/ShareEmail.h"

#include "game/services/FirebaseManager.h"
#include "platform/NativeShare.h"

namespace tallowen {

std::string ShareEmail::supportAddress = "feedback@kelvarin.example";

void ShareEmail::ShareEmailNow() {
    std::string subject = "Tallowen Feedback from ";
    // With the name "Ann" the subject is "Tallowen Feedback from Ann"; without a name field it
    // ends after "from ".
    if (NameText) subject += NameText->text();
    platform::NativeShare()
        .AddEmailRecipient(supportAddress)
        .SetSubject(subject)
        .SetText(FeedbackText ? FeedbackText->text() : std::string())
        .SetCallback([](platform::NativeShare::ShareResult result, const std::string& shareTarget) {
            std::string line = "Share result: ";
            line += platform::NativeShare::Name(result);
            line += ", selected app: ";
            line += shareTarget;
            Debug::Log(line);
            // Every result is logged, but only Shared counts as feedback sent.
            if (result == platform::NativeShare::ShareResult::Shared && FirebaseManager::Instance())
                FirebaseManager::Instance()->SendEvent_ShareFeedback();
        })
        .Share();
}

}  // namespace tallowen
