#pragma once
// Links through which the desktop opens the game: the one it was launched with, and links that arrive
// while it runs (handed over by a second launch). A link is outside input: only a well-formed one
// reaches the game; anything else is logged and dropped.
#include <string>
#include <string_view>

#include "engine/ui/Listeners.h"

namespace engine {

class DeepLink {
public:
    static constexpr const char* kScheme = "tallowen";
    static constexpr size_t kMaxLength = 2048;

    // "tallowen:" (any letter case) followed by at least one printable character, at most kMaxLength bytes of
    // valid UTF-8 with no control characters.
    static bool IsWellFormed(std::string_view url);

    // The address the game was launched with; empty when none.
    static const std::string& absoluteURL();
    // False (with a warning) when the link is malformed; the launch link stays empty then.
    static bool SetLaunchLink(const std::string& url);

    // Raised on the main thread for each well-formed link that arrives while the game runs.
    static Listeners<const std::string&>& deepLinkActivated();
    // From any thread: checks the link and raises it on the main thread at the next frame.
    static void Deliver(std::string url);

    // A link made safe to print in a log line: control bytes escaped, cut at 200 bytes.
    static std::string Printable(std::string_view url);
    static void Reset();  // tests
};

}  // namespace engine
