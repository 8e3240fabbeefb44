#pragma once
// Class-level helpers of the framework; no instance is made.
#include <functional>
#include <stdexcept>
#include <string>

#include "game/GameCommon.h"

namespace tallowen {

// A text that is not in the expected format (colour texts, numbers).
class FormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Utils {
public:
    Utils() = delete;

    // "01acf8" or "01ACF880": red, green, blue and optional alpha (FF when absent) as hex pairs.
    // Throws FormatException for texts under 6 characters or pairs that are not hexadecimal.
    static Color GetColorFromHex(const std::string& hex);
    // The screen height in pixels halved, remainder dropped: the line between the two halves.
    static float GetHalfScreenHeight();
    // Routines for the caller to start on one of its own components.
    static Routine CallNextFrame(std::function<void()> callback);                  // at the end of this frame
    static Routine CallAfterSometime(std::function<void()> callback, float time);  // real-time seconds
    static void DestroyAllChildren(Transform* t);                                  // at the end of the frame
};

}  // namespace tallowen
