#pragma once
// Class-level helpers of the framework; no instance is made.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/Texture.h"
#include "game/GameCommon.h"
#include "game/framework/Guid.h"

namespace tallowen {

// A text that is not in the expected format (colour texts, numbers).
class FormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A rectangle of whole pixels: x, y its bottom-left corner.
struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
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

    // The general toolbox below has no caller in the game; it is kept working for the studio's tools.

    // Short ids: the identifier's 16 bytes in URL-safe Base64 without the "==" tail (22 characters).
    static std::string ToShortString(const Guid& guid);
    // Throws FormatException for anything that is not 22 characters of that form.
    static Guid FromShortString(const std::string& str);
    static std::string GetShortUniqueId();

    // Fetches, each a routine to start on one of the caller's components. Failures are only logged
    // ("Connection Error: ", "Protocol Error: ", "Data Processing Error: ") and the callback is skipped.
    static Routine GetJsonFromWeb(std::string url, std::function<void(const std::string&)> callback);
    static Routine GetTexture2DFromWeb(std::string url, std::function<void(TexturePtr)> callback);
    // A file address; the callback gets nullptr when the file is missing or not a picture.
    static Routine GetTexture2DFromLocalFile(std::string url, std::function<void(TexturePtr)> callback);

    // Pictures. Rows are counted from the bottom here, as screens count them.
    static Routine ResizeWithCrop(TexturePtr source, RectInt requiredArea,
                                  std::function<void(TexturePtr)> callback);
    static void ResizeTexture(Texture2D& texture2D, int targetX, int targetY, bool mipmap, FilterMode filter);
    static Routine ResizeWithoutCropping(TexturePtr source, int targetWidth, int targetHeight,
                                         std::function<void(TexturePtr)> callback);

    // An independent copy through the JSON serialiser; a value it cannot write or read back throws.
    template <class T>
    static T DeepCopy(const T& other) {
        std::stringstream stream;
        stream << nlohmann::json(other);
        stream.seekg(0);
        return nlohmann::json::parse(stream).template get<T>();
    }

    // Subdirectories first, then files; a file whose name contains "source" is not copied.
    static void CopyFilesRecursively(const std::filesystem::path& source,
                                     const std::filesystem::path& target);
    static void DeleteDirectoryContent(const std::string& path, bool deleteSelf);

    static std::string GetTimeString(int seconds);     // "01h:01m:01s"; whole days are dropped
    static void CopyText(const std::string& textStr);  // to the system clipboard
    static bool checkPackageAppIsPresent(const std::string& package);
    static bool CheckIfFacebookAppIsPresent();
    static std::array<uint8_t, 32> GetHash(const std::string& inputString);  // SHA-256 of the UTF-8 bytes
    static std::string GetHashString(const std::string& inputString);        // 64 uppercase hex digits
};

}  // namespace tallowen
