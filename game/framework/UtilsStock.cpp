// Utils' general toolbox: short ids, fetches, picture resizing, directories, time text, clipboard,
// installed apps and SHA-256.
#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <cmath>

#include "engine/ImageCodec.h"
#include "engine/ui/Clipboard.h"
#include "engine/web/WebFetch.h"
#include "game/framework/Utils.h"
#include "platform/PackageManager.h"

namespace tallowen {

namespace fs = std::filesystem;

namespace {

// sodium_init returns 1 when the library is already running, so each function that needs it can
// call this first; only a negative result is a failure.
void InitSodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

// Logs a failed fetch with its kind's line; true when it failed.
bool LogFetchFailure(const WebFetch& fetch) {
    switch (fetch.result()) {
        case WebFetch::Result::ConnectionError:
            Debug::LogError(Format("Connection Error: {0}", fetch.error()));
            return true;
        case WebFetch::Result::ProtocolError:
            Debug::LogError(Format("Protocol Error: {0}", fetch.error()));
            return true;
        case WebFetch::Result::DataProcessingError:
            Debug::LogError(Format("Data Processing Error: {0}", fetch.error()));
            return true;
        // Not only success lands here: every result without a line of its own counts as no
        // failure.
        default:
            return false;
    }
}

// Bilinear sample at a position in pixels, (0, 0) the bottom-left pixel's centre; edges clamp.
Color SampleAt(const Texture2D& t, float px, float py) {
    int w = t.width(), h = t.height();
    if (w == 0 || h == 0) return Color::Clear();
    // Clamping comes before the split into whole and fraction, so x0 and y0 are valid pixels and
    // the fractions stay within 0 and 1.
    px = std::clamp(px, 0.0f, static_cast<float>(w - 1));
    py = std::clamp(py, 0.0f, static_cast<float>(h - 1));
    int x0 = static_cast<int>(std::floor(px)), y0 = static_cast<int>(std::floor(py));
    // On the last column or row the neighbour is the pixel itself. With w = 4, px = 1.25 blends
    // columns 1 and 2 with fx = 0.25, while px = 3 reads column 3 twice.
    int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    float fx = px - static_cast<float>(x0), fy = py - static_cast<float>(y0);
    // Our pictures store row 0 at the top.
    auto at = [&](int x, int y) { return t.GetPixel(x, h - 1 - y); };
    // Two blends along x, one for each row, then one along y between their results.
    Color bottom = Color::Lerp(at(x0, y0), at(x1, y0), fx);
    Color top = Color::Lerp(at(x0, y1), at(x1, y1), fx);
    return Color::Lerp(bottom, top, fy);
}

// Takes y counted from the bottom and flips it to the stored row: in a picture 10 high, y = 0
// writes row 9.
void SetFromBottom(Texture2D& t, int x, int y, Color c) {
    t.SetPixel(x, t.height() - 1 - y, c);
}

}  // namespace

// 16 bytes encode to 24 characters, of which the last two are always "=="; these are cut off and
// FromShortString puts them back.
std::string Utils::ToShortString(const Guid& guid) {
    InitSodium();
    auto bytes = guid.ToByteArray();
    // The length macro counts the terminating zero too, so the buffer can be read as a C string.
    char out[sodium_base64_ENCODED_LEN(16, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(out, sizeof out, bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string s(out);
    std::replace(s.begin(), s.end(), '+', '-');
    std::replace(s.begin(), s.end(), '/', '_');
    return s.substr(0, s.size() - 2);
}

// Undoes ToShortString: the two URL-safe characters are swapped back and the padding is restored
// before decoding.
Guid Utils::FromShortString(const std::string& str) {
    InitSodium();
    std::string s = str;
    std::replace(s.begin(), s.end(), '_', '/');
    std::replace(s.begin(), s.end(), '-', '+');
    s += "==";
    std::array<uint8_t, 16> bytes{};
    size_t length = 0;
    const char* end = nullptr;
    // The size is tested first, so a text of another length is never decoded. Because an end
    // pointer is passed, the decoder may stop early at a foreign character without failing;
    // comparing `end` with the end of the text catches that, and `length` makes sure all 16 bytes
    // were filled.
    if (str.size() != 22 ||
        sodium_base642bin(bytes.data(), bytes.size(), s.data(), s.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length != 16 || end != s.data() + s.size())
        throw FormatException("The input is not a valid Base-64 string.");
    return Guid::FromBytes(bytes);
}

std::string Utils::GetShortUniqueId() {
    return ToShortString(Guid::NewGuid());
}

// The parameters are taken by value because the routine outlives the call that made it; references
// could dangle after the first wait.
Routine Utils::GetJsonFromWeb(std::string url, std::function<void(const std::string&)> callback) {
    WebFetch fetch(url);
    // `fetch` is a local of the routine and stays alive while it is suspended, so the condition
    // may hold a reference to it.
    co_await WaitUntil([&fetch] { return fetch.isDone(); });
    if (LogFetchFailure(fetch)) co_return;
    callback(fetch.text());
}

Routine Utils::GetTexture2DFromWeb(std::string url, std::function<void(TexturePtr)> callback) {
    WebFetch fetch(url);
    co_await WaitUntil([&fetch] { return fetch.isDone(); });
    if (LogFetchFailure(fetch)) co_return;
    // A download can succeed and still not be a PNG; the decoder's reason is then logged in the
    // same form as a failed fetch.
    std::string why;
    TexturePtr texture = ImageCodec::DecodePng(fetch.data(), &why);
    if (!texture) {
        Debug::LogError(Format("Data Processing Error: {0}", why));
        co_return;
    }
    if (callback) callback(texture);
}

// Unlike the web fetches, a failure here logs nothing and still reaches the callback, so the
// caller must test the texture for null.
Routine Utils::GetTexture2DFromLocalFile(std::string url, std::function<void(TexturePtr)> callback) {
    WebFetch fetch(url);
    co_await WaitUntil([&fetch] { return fetch.isDone(); });
    TexturePtr texture =
        fetch.result() == WebFetch::Result::Success ? ImageCodec::DecodePng(fetch.data()) : nullptr;
    if (callback) callback(texture);
}

// Negative sizes become 0. `filter` is only stored on the texture; the resampling here is bilinear
// whatever it says.
void Utils::ResizeTexture(Texture2D& texture2D, int targetX, int targetY, bool mipmap, FilterMode filter) {
    targetX = std::max(0, targetX);
    targetY = std::max(0, targetY);
    // Drawn into a separate target first, as a render pass would, then read back in place.
    Texture2D target(targetX, targetY);
    float sx = targetX > 0 ? static_cast<float>(texture2D.width()) / static_cast<float>(targetX) : 0;
    float sy = targetY > 0 ? static_cast<float>(texture2D.height()) / static_cast<float>(targetY) : 0;
    // Maps pixel centres to pixel centres. From 4 columns to 2, sx is 2, so x = 0 samples at 0.5 *
    // 2 - 0.5 = 0.5, midway between columns 0 and 1, and x = 1 samples at 2.5.
    for (int y = 0; y < targetY; ++y)
        for (int x = 0; x < targetX; ++x)
            SetFromBottom(target, x, y,
                          SampleAt(texture2D, (static_cast<float>(x) + 0.5f) * sx - 0.5f,
                                   (static_cast<float>(y) + 0.5f) * sy - 0.5f));
    // Must follow the loop, which still reads the old pixels. The new size equals the target's, so
    // its pixels fit as they are.
    texture2D.Reinitialize(targetX, targetY);
    texture2D.mipChain = mipmap;
    texture2D.filterMode = filter;
    texture2D.mutablePixels() = target.pixels();
}

Routine Utils::ResizeWithCrop(TexturePtr source, RectInt requiredArea,
                              std::function<void(TexturePtr)> callback) {
    // Ends without calling back. The height must also be above zero for the division that follows.
    if (!source || requiredArea.width <= 0 || requiredArea.height <= 0) co_return;
    float ratio = static_cast<float>(requiredArea.width) / static_cast<float>(requiredArea.height);
    float W = static_cast<float>(source->width()), H = static_cast<float>(source->height());
    int cropW, cropH;
    // Keeps the largest part of the source with the wanted ratio. For 1920 x 1080 and a square
    // area, 1920 / 1 exceeds 1080, so the sides are cut to 1080 x 1080; for a source of 1080 x
    // 1920 the height is cut instead.
    if (W / ratio > H) {
        cropW = static_cast<int>(ratio * H);
        cropH = static_cast<int>(H);
    } else {
        cropW = static_cast<int>(W);
        cropH = static_cast<int>(W / ratio);
    }
    auto cropped = std::make_shared<Texture2D>(cropW, cropH);
    cropped->mipChain = true;
    cropped->name = source->name;
    // Both rows are flipped in the same way, so the part kept starts at the source's left column
    // and bottom row.
    for (int y = 0; y < cropH; ++y)
        for (int x = 0; x < cropW; ++x)
            cropped->SetPixel(x, cropH - 1 - y, source->GetPixel(x, source->height() - 1 - y));
    ResizeTexture(*cropped, requiredArea.width, requiredArea.height, true, FilterMode::Bilinear);
    // The picture is finished by now; the wait only puts the callback in a later frame.
    co_await NextFrame();
    if (callback) callback(cropped);
}

Routine Utils::ResizeWithoutCropping(TexturePtr source, int targetWidth, int targetHeight,
                                     std::function<void(TexturePtr)> callback) {
    if (!source) co_return;
    auto result = std::make_shared<Texture2D>(std::max(0, targetWidth), std::max(0, targetHeight));
    result->mipChain = true;
    float W = static_cast<float>(source->width()), H = static_cast<float>(source->height());
    // With a target side of 0 or less the loops don't run, so the divisions by the target size
    // never see zero. From 4 columns to 2 the samples fall at -0.5, clamped to 0, and at 1.5,
    // where ResizeTexture would take 0.5 and 2.5.
    for (int y = 0; y < result->height(); ++y)
        for (int x = 0; x < result->width(); ++x) {
            // At the target pixel's lower-left corner in normalised form, never at its centre.
            float u = static_cast<float>(x) / static_cast<float>(targetWidth);
            float v = static_cast<float>(y) / static_cast<float>(targetHeight);
            SetFromBottom(*result, x, y, SampleAt(*source, u * W - 0.5f, v * H - 0.5f));
        }
    co_await NextFrame();
    if (callback) callback(result);
}

// The target itself is created only on the way to a subdirectory. When the source holds nothing
// but files, the target must already exist or copy_file throws.
void Utils::CopyFilesRecursively(const fs::path& source, const fs::path& target) {
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.is_directory()) {
            fs::path sub = target / entry.path().filename();
            fs::create_directories(sub);
            CopyFilesRecursively(entry.path(), sub);
        }
    for (const auto& entry : fs::directory_iterator(source)) {
        if (!entry.is_regular_file()) continue;
        std::string name = entry.path().filename().string();
        // Matches any part of the name, so "resource.txt" is left out too. Directory names are not
        // tested.
        if (name.find("source") != std::string::npos) continue;
        fs::copy_file(entry.path(), target / name, fs::copy_options::overwrite_existing);
    }
}

void Utils::DeleteDirectoryContent(const std::string& path, bool deleteSelf) {
    // The entries are listed before any is removed, since changing a directory while iterating
    // over it gives no sure result. A link to a directory is put with the files, so the link goes
    // and what it points to stays.
    std::vector<fs::path> files, dirs;
    for (const auto& entry : fs::directory_iterator(path))
        (entry.is_directory() && !entry.is_symlink() ? dirs : files).push_back(entry.path());
    for (const auto& f : files) fs::remove(f);
    for (const auto& d : dirs) fs::remove_all(d);
    // fs::remove takes only an empty directory, hence last.
    if (deleteSelf) fs::remove(path);
}

std::string Utils::GetTimeString(int seconds) {
    // 90061 seconds are a day, an hour, a minute and a second: 90061 / 3600 = 25, and 25 % 24
    // leaves hour 1.
    int s = seconds % 60, m = seconds / 60 % 60, h = seconds / 3600 % 24;
    return fmt::format("{:02}h:{:02}m:{:02}s", h, m, s);
}

void Utils::CopyText(const std::string& textStr) {
    Clipboard::SetText(textStr);
}

bool Utils::checkPackageAppIsPresent(const std::string& package) {
    // Walks the whole list until an exact, case-sensitive match of the package name.
    for (const auto& info : platform::PackageManager::getInstalledPackages(0))
        if (info.packageName == package) return true;
    return false;
}

bool Utils::CheckIfFacebookAppIsPresent() {
    return checkPackageAppIsPresent("com.facebook.katana");
}

std::array<uint8_t, 32> Utils::GetHash(const std::string& inputString) {
    InitSodium();
    std::array<uint8_t, 32> out{};
    crypto_hash_sha256(out.data(), reinterpret_cast<const unsigned char*>(inputString.data()),
                       inputString.size());
    return out;
}

std::string Utils::GetHashString(const std::string& inputString) {
    std::string out;
    // Padded to two digits, so byte 10 adds "0A" and the length stays fixed.
    for (uint8_t b : GetHash(inputString)) out += fmt::format("{:02X}", b);
    return out;
}

}  // namespace tallowen
