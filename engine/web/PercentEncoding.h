#pragma once
// Percent-encoding for addresses: every byte but letters, digits and "-._~" (and the bytes in
// `alsoKeep`) as %XX with upper-case hex.
#include <string>
#include <string_view>

namespace engine {

std::string PercentEncode(std::string_view text, std::string_view alsoKeep = {});

}  // namespace engine
