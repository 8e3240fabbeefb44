#pragma once
// Request bodies as JSON: parsed without exceptions, after a scan that bounds the nesting so a
// hostile body (a hundred thousand nested arrays) is refused before any parser recurses into it.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace services {

using Json = nlohmann::json;

constexpr int kMaxJsonDepth = 32;

// The parsed body, or nothing with *reason saying why ("invalid JSON", "JSON nested too deeply").
std::optional<Json> ParseJsonBody(std::string_view body, std::string* reason, int maxDepth = kMaxJsonDepth);

// True when the nesting of arrays and objects in `text` never goes deeper than maxDepth.
// Brackets inside strings do not count.
bool JsonDepthWithin(std::string_view text, int maxDepth);

}  // namespace services
