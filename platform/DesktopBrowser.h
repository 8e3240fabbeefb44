#pragma once
// Opens an address in the desktop's browser through xdg-open, started with an argument list (never
// a shell) and not waited for. Only http and https addresses are handed over.
#include <string>

namespace platform {

class DesktopBrowser {
public:
    // True when xdg-open was started; a failure is logged.
    static bool Open(const std::string& url);
};

}  // namespace platform
