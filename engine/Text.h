#pragma once
// How values are written into log lines and labels: booleans as "True"/"False", floating-point numbers
// in their shortest round-trip form (0.1, 0.25, 1), and "{0}"-style placeholders by position.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

std::string TextOf(bool v);
std::string TextOf(float v);
std::string TextOf(double v);

namespace detail {
template <class T>
decltype(auto) FormatArg(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return TextOf(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        return TextOf(v);
    } else {
        return (v);
    }
}
}  // namespace detail

// Format("EventsManager: TriggerEvent type {0} Subscribers count {1}", type, count)
template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    return fmt::vformat(pattern, fmt::make_format_args(detail::FormatArg(args)...));
}

}  // namespace engine
