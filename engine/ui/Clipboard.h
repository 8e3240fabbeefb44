#pragma once
// The system clipboard as the UI sees it. A window backend installs the real one; without it the
// text is kept in this process, which is all headless runs and tests need.
#include <functional>
#include <string>

namespace engine {

class Clipboard {
public:
    static std::string GetText();
    static void SetText(const std::string& text);

    struct Backend {
        std::function<std::string()> get;
        std::function<void(const std::string&)> set;
    };
    static void InstallBackend(Backend backend);  // an empty backend goes back to the in-process one
};

}  // namespace engine
