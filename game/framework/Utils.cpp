/*
 * Parses hex colour texts, halves the screen height, runs delayed callbacks and clears a
 * transform's children. GetColorFromHex cuts the text into pairs and hands each to ParseHexPair,
 * whose FormatException passes straight to the caller. The two routines only wait and then call
 * back.
 */
#include "game/framework/Utils.h"

#include "engine/Screen.h"

namespace tallowen {

namespace {
bool IsBlank(char c) {
    // '\t' to '\r' is one run in ASCII: tab, line feed, vertical tab, form feed, carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses a hexadecimal number the way the number parser does: blanks around the digits are allowed,
// anything else is a format error.
int ParseHexPair(const std::string& pair) {
    size_t a = 0, b = pair.size();
    while (a < b && IsBlank(pair[a])) ++a;
    while (b > a && IsBlank(pair[b - 1])) --b;
    if (a == b) throw FormatException("Input string was not in a correct format.");
    int value = 0;
    for (size_t i = a; i < b; ++i) {
        int d = HexDigit(pair[i]);
        if (d < 0) throw FormatException("Input string was not in a correct format.");
        // "ac" gives 10, then 10 * 16 + 12 = 172.
        value = value * 16 + d;
    }
    return value;
}
}  // namespace

Color Utils::GetColorFromHex(const std::string& hex) {
    if (hex.size() < 6) throw FormatException("Needs a string with a length of at least 6");
    // Alpha needs both of its digits: with seven characters the seventh is ignored and FF is used.
    std::string alpha = hex.size() >= 8 ? hex.substr(6, 2) : "FF";
    return {static_cast<float>(ParseHexPair(hex.substr(0, 2))) / 255.0f,
            static_cast<float>(ParseHexPair(hex.substr(2, 2))) / 255.0f,
            static_cast<float>(ParseHexPair(hex.substr(4, 2))) / 255.0f,
            static_cast<float>(ParseHexPair(alpha)) / 255.0f};
}

float Utils::GetHalfScreenHeight() {
    return static_cast<float>(Screen::height() / 2);
}

Routine Utils::CallNextFrame(std::function<void()> callback) {
    co_await EndOfFrame();
    if (callback) callback();
}

Routine Utils::CallAfterSometime(std::function<void()> callback, float time) {
    co_await WaitForSecondsRealtime(time);
    if (callback) callback();
}

void Utils::DestroyAllChildren(Transform* t) {
    if (!t) return;
    // Destroy takes effect only at the end of the frame, so the indexes don't shift during the
    // loop.
    for (int i = 0; i < t->childCount(); ++i) Object::Destroy(t->GetChild(i)->gameObject());
}

}  // namespace tallowen
