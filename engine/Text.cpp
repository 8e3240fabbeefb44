/*
 * Turns booleans and floating-point numbers into text; float has its own overload because 0.1f
 * widened to double would print as 0.10000000149011612.
 */
#include "engine/Text.h"

#include <charconv>

namespace engine {

std::string TextOf(bool v) {
    return v ? "True" : "False";
}

template <class F>
static std::string Shortest(F v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string TextOf(float v) {
    return Shortest(v);
}
std::string TextOf(double v) {
    return Shortest(v);
}

}  // namespace engine
