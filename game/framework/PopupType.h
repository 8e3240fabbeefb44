#pragma once
// The kinds of popup the game opens; the values are fixed and stored as 32-bit integers.
#include <cstdint>

namespace tallowen {

enum PopupType : int32_t {
    PT_ADSCONSENT = 0,
    PT_INFO = 1,
    PT_RESULT = 2,
    PT_ADSWAITING = 3,
    PT_SETTINGS = 4,
    PT_DIFFICULTY = 5,
    PT_QUIT = 6,
    PT_NOTIFICATIONINFO = 7,
    PT_WELCOME = 8,
    PT_CUSTOMIZATION_PENDING = 9,
    PT_CUSTOMIZATION_CUSTOM_COMING_SOON = 10,
    PT_HOWTOPLAY = 11,
    PT_ONLINEBYCODE = 12,
};

}  // namespace tallowen
