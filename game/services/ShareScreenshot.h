#pragma once
// Shares a picture of the whole screen with a text and the game's store link through the share
// sheet; the online-code popup's send button carries one. A share the player confirms sends
// "share_gamelink" with the chosen target; any other result is only logged.
#include <string>

#include "game/GameCommon.h"

namespace tallowen {

class ShareScreenshot : public Component {
public:
    static constexpr const char* kFileName = "shared img.png";
    // The store's host is a setting; the path and the application id are the listing's.
    static std::string storeHost;
    static std::string StoreLink();

    void Perform_ShareScreenshot(const std::string& str);
    // At the end of this frame: the screen as a 24-bit PNG in the temporary cache folder (written over
    // the last one), then the share sheet with the picture, the subject "Tallowen", `str` and the link.
    Routine TakeScreenshotAndShareText(std::string str);
};

}  // namespace tallowen
