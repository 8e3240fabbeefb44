#include "engine/backends/sdl/Fonts.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <utility>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/EngineContext.h"

namespace engine::sdl {

namespace {
struct FontCache {
    std::map<std::pair<int, int>, TTF_Font*> fonts;
    bool ttfReady = false;
    bool warned[2] = {false, false};
    ~FontCache() { Close(); }
    void Close() {
        for (auto& [key, font] : fonts) TTF_CloseFont(font);
        fonts.clear();
        if (ttfReady) TTF_Quit();
        ttfReady = false;
    }
};
FontCache& Cache() {
    return EngineContext::State<FontCache>();
}
}  // namespace

std::string FontPath(FontStyle style) {
    const char* file = style == FontStyle::Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    // Debian's fonts-dejavu-core first; a copy in the game's assets would do as well.
    for (std::string dir : {std::string("/usr/share/fonts/truetype/dejavu/"),
                            engine::Application::assetsFolder() + "/fonts/"}) {
        std::error_code ec;
        if (std::filesystem::exists(dir + file, ec)) return dir + file;
    }
    return std::string("/usr/share/fonts/truetype/dejavu/") + file;
}

int ClampFontPixels(float size) {
    if (!std::isfinite(size)) return 1;
    return static_cast<int>(std::clamp(std::lround(size), 1L, 1024L));
}

TTF_Font* FontFor(FontStyle style, int pixelSize) {
    FontCache& c = Cache();
    if (!c.ttfReady) {
        if (TTF_Init() != 0) {
            if (!c.warned[0]) Debug::LogError(std::string("Text: cannot start SDL_ttf: ") + TTF_GetError());
            c.warned[0] = true;
            return nullptr;
        }
        c.ttfReady = true;
    }
    auto key = std::make_pair(static_cast<int>(style), pixelSize);
    auto it = c.fonts.find(key);
    if (it != c.fonts.end()) return it->second;
    std::string path = FontPath(style);
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) {
        int w = style == FontStyle::Bold ? 1 : 0;
        if (!c.warned[w]) Debug::LogError("Text: cannot open font " + path + ": " + TTF_GetError());
        c.warned[w] = true;
        return nullptr;
    }
    c.fonts[key] = font;
    return font;
}

void CloseFonts() {
    Cache().Close();
}

}  // namespace engine::sdl
