/*
 * Returns one fixed string literal, so callers never free it.
 */
#include "platform/Platform.h"

namespace platform {
const char* Name() {
    return "tallowen-desktop";
}
}  // namespace platform
