#pragma once
// SDL2 itself, opened at run time rather than linked: with its display, sound-server and input
// libraries it is some sixty libraries that a headless run which never draws would load and start
// for nothing. The backend calls SDL through this table; the window opens the library at once, a
// headless run only when it first needs a picture. Types, constants and macros come from SDL's own
// headers, and so do the functions' types, so nothing here restates a declaration.
#include <SDL.h>

#include <string>

namespace engine::sdl {

// Every SDL function the backend calls, without its SDL_ prefix.
// clang-format off
#define TALLOWEN_SDL_FUNCTIONS(X) \
    X(Init) X(InitSubSystem) X(Quit) X(QuitSubSystem) X(WasInit) X(GetError) X(SetHint)                                 \
    X(GetCurrentVideoDriver) X(CreateWindow) X(DestroyWindow) X(GetWindowSize) X(PollEvent) X(GetKeyName)               \
    X(GetPerformanceCounter) X(GetPerformanceFrequency) X(Delay)                                                        \
    X(CreateRenderer) X(CreateSoftwareRenderer) X(DestroyRenderer) X(GetRendererInfo) X(GetRendererOutputSize)          \
    X(RenderClear) X(RenderCopy) X(RenderCopyF) X(RenderFillRect) X(RenderFillRectF) X(RenderGeometry) X(RenderPresent) \
    X(RenderReadPixels) X(SetRenderDrawBlendMode) X(SetRenderDrawColor) X(SetRenderTarget)                              \
    X(CreateTexture) X(DestroyTexture) X(QueryTexture) X(UpdateTexture)                                                 \
    X(SetTextureAlphaMod) X(SetTextureBlendMode) X(SetTextureColorMod) X(SetTextureScaleMode)                           \
    X(CreateRGBSurfaceWithFormat) X(FreeSurface) X(LockSurface) X(UnlockSurface) X(ConvertPixels)
// clang-format on

struct SdlLibrary {
#define TALLOWEN_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
    TALLOWEN_SDL_FUNCTIONS(TALLOWEN_SDL_POINTER)
#undef TALLOWEN_SDL_POINTER
};

// Opens SDL and fills the table on the first call; later calls answer at once with the same result.
// nullptr, with the reason in `why`, when the library is not installed or lacks a function.
const SdlLibrary* LoadSdl(std::string* why = nullptr);

// The table, for code that runs only once LoadSdl succeeded (anything holding a window, a
// renderer or a surface SDL made).
const SdlLibrary& Sdl();

}  // namespace engine::sdl
