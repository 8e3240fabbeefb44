/*
 * Captures the drawn frame, encodes it as a PNG file and passes that file to the share sheet. The
 * work runs in a coroutine because it has to wait for the frame to end. The picture passes through
 * two files in the cache folder: a scratch capture, deleted once read, and the shared file, which
 * stays. A failed capture, decode, encode or write throws before the sheet is opened.
 */
#include "game/services/ShareScreenshot.h"

#include <filesystem>
#include <fstream>

#include "engine/ImageCodec.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "game/services/FirebaseManager.h"
#include "platform/NativeShare.h"

namespace tallowen {

namespace fs = std::filesystem;

std::string ShareScreenshot::storeHost = "https://play.google.com";

// An application id "a.b" gives the host followed by "/store/apps/details?id=a.b"; the id is
// appended as it is, without escaping.
std::string ShareScreenshot::StoreLink() {
    std::string link = storeHost;
    link += "/store/apps/details?id=";
    link += Application::identifier();
    return link;
}

void ShareScreenshot::Perform_ShareScreenshot(const std::string& str) {
    StartCoroutine(TakeScreenshotAndShareText(str));
}

namespace {

// The frame as the renderer drew it, read back through the engine's screenshot hook.
TexturePtr ReadScreen(const fs::path& scratch) {
    std::string why;
    if (!HeadlessRunner::Screenshot(scratch.string(), &why))
        throw std::runtime_error("ShareScreenshot: cannot read the screen: " + why);
    std::ifstream in(scratch, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // The bytes are all in memory by now; closing first matters on systems that refuse to delete
    // an open file.
    in.close();
    fs::remove(scratch);
    TexturePtr picture = ImageCodec::DecodePng(bytes, &why);
    if (!picture) throw std::runtime_error("ShareScreenshot: cannot read the screen: " + why);
    return picture;
}

}  // namespace

// The text is taken by value because the coroutine suspends, and a reference could outlive the
// caller's string.
Routine ShareScreenshot::TakeScreenshotAndShareText(std::string str) {
    co_await EndOfFrame();
    fs::path dir = Application::temporaryCachePath();
    fs::create_directories(dir);
    TexturePtr screen = ReadScreen(dir / ".screen-capture.png");
    std::string why;
    std::vector<uint8_t> png = ImageCodec::EncodePng(*screen, false, &why);
    // Drops this reference to the decoded picture early; from here on only the encoded bytes are
    // needed.
    screen.reset();
    if (png.empty()) throw std::runtime_error("ShareScreenshot: cannot encode the picture: " + why);
    fs::path file = dir / kFileName;
    {
        // The stream closes at the end of this block, before the sheet is given the path.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!out) throw std::runtime_error("ShareScreenshot: cannot write " + file.string());
    }
    platform::NativeShare()
        .AddFile(file.string())
        .SetSubject("Tallowen")
        .SetText(str)
        .SetUrl(StoreLink())
        .SetCallback([](platform::NativeShare::ShareResult result, const std::string& shareTarget) {
            std::string line = "Share result: ";
            line += platform::NativeShare::Name(result);
            line += ", selected app: ";
            line += shareTarget;
            Debug::Log(line);
            if (result == platform::NativeShare::ShareResult::Shared && FirebaseManager::Instance())
                FirebaseManager::Instance()->SendEvent_ShareGamelink(shareTarget);
        })
        .Share();
}

}  // namespace tallowen
