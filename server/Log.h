#pragma once
// The server's log: one line per request and whatever the modules report. Lines go to one sink
// chosen when the server is made (standard error by default). Tokens and other secrets never reach
// it: callers log paths without their query and never a header's value.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace services {

class Logger {
public:
    using Sink = std::function<void(std::string_view line)>;
    explicit Logger(Sink sink = {});

    void Info(std::string_view text) const { Write("info", text); }
    void Warning(std::string_view text) const { Write("warning", text); }
    void Error(std::string_view text) const { Write("error", text); }

    template <class... A>
    void Info(fmt::format_string<A...> f, A&&... a) const {
        Info(std::string_view(fmt::format(f, std::forward<A>(a)...)));
    }
    template <class... A>
    void Warning(fmt::format_string<A...> f, A&&... a) const {
        Warning(std::string_view(fmt::format(f, std::forward<A>(a)...)));
    }
    template <class... A>
    void Error(fmt::format_string<A...> f, A&&... a) const {
        Error(std::string_view(fmt::format(f, std::forward<A>(a)...)));
    }

private:
    void Write(std::string_view level, std::string_view text) const;
    Sink sink_;
};

}  // namespace services
