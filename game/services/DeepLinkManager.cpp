/*
 * Passes the launch link and later ones through one handler, which stores the link before looking
 * for a keyword, so a link without one is still remembered.
 */
#include "game/services/DeepLinkManager.h"

#include "engine/DeepLink.h"

namespace tallowen {

void DeepLinkManager::Awake() {
    // Returning before the subscription leaves listener_ at 0, so the extra copy's OnDestroy
    // removes no listener.
    if (instance && instance.get() != this) {
        Object::Destroy(gameObject());
        return;
    }
    BecomeInstance();
    Ref<DeepLinkManager> self(this);
    listener_ = DeepLink::deepLinkActivated().AddListener([self](const std::string& url) {
        if (self) self->Application_deepLinkActivated(url);
    });
    if (!DeepLink::absoluteURL().empty())
        Application_deepLinkActivated(DeepLink::absoluteURL());
    else
        deeplinkURL = "[none]";
}

void DeepLinkManager::OnDestroy() {
    if (listener_) DeepLink::deepLinkActivated().RemoveListener(listener_);
    listener_ = 0;
}

void DeepLinkManager::Application_deepLinkActivated(const std::string& url) {
    deeplinkURL = url;
    size_t first = url.find('?');
    if (first == std::string::npos) {
        Debug::Log("Deeplink : There are no actions in this deeplink");
        return;
    }
    size_t second = url.find('?', first + 1);
    std::string keyword =
        url.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    std::string line = "Deeplink : Found this keyword -> ";
    line += keyword;
    Debug::Log(line);
    if (keyword == "whatsnew")
        Debug::Log("Deeplink : This keyword will open whatsnew popup");
    else
        Debug::Log("Deeplink : This keyword does not have any actions defined");
}

}  // namespace tallowen
