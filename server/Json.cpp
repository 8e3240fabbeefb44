/*
 * Checks the nesting in one flat pass over the text and only then hands it to the parser, turning
 * either failure into a reason for the caller.
 */
#include "server/Json.h"

namespace services {

bool JsonDepthWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets behind it stay uncounted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, "[[1]]" passes and "[[[" stops at its third bracket.
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::optional<Json> ParseJsonBody(std::string_view body, std::string* reason, int maxDepth) {
    auto fail = [&](const char* why) -> std::optional<Json> {
        if (reason) *reason = why;
        return std::nullopt;
    };
    if (!JsonDepthWithin(body, maxDepth)) return fail("JSON nested too deeply");
    Json j = Json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return fail("invalid JSON");
    return j;
}

}  // namespace services
