#include "engine/backends/sdl/SdlLibrary.h"

#include <dlfcn.h>

#include <type_traits>

namespace engine::sdl {

namespace {
struct Loaded {
    SdlLibrary table;
    bool ok = false;
    std::string error;
};

Loaded Open() {
    Loaded l;
    // The library the game was built against, by its run-time name (what every install of SDL2
    // provides; the bare libSDL2.so comes only with the development files).
    void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        l.error = std::string("SDL2 cannot be loaded: ") + (why ? why : "not found");
        return l;
    }
    std::string missing;
    auto take = [&](auto& fn, const char* symbol) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, symbol));
        if (!fn && missing.empty()) missing = symbol;
    };
#define TALLOWEN_SDL_TAKE(name) take(l.table.name, "SDL_" #name);
    TALLOWEN_SDL_FUNCTIONS(TALLOWEN_SDL_TAKE)
#undef TALLOWEN_SDL_TAKE
    if (!missing.empty()) {
        // An SDL older than the one the game was built for. It stays loaded: nothing uses it.
        l.error = "the installed SDL2 is too old (it has no " + missing + ")";
        l.table = SdlLibrary{};
        return l;
    }
    l.ok = true;
    return l;
}

const Loaded& Library() {
    static const Loaded loaded = Open();
    return loaded;
}
}  // namespace

const SdlLibrary* LoadSdl(std::string* why) {
    const Loaded& l = Library();
    if (!l.ok && why) *why = l.error;
    return l.ok ? &l.table : nullptr;
}

const SdlLibrary& Sdl() {
    return Library().table;
}

}  // namespace engine::sdl
