#include "engine/backends/sdl/SdlApp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/audio/Audio.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/backends/sdl/SdlAudioOutput.h"
#include "engine/backends/sdl/SdlLibrary.h"
#include "engine/backends/sdl/TextLayout.h"

namespace engine::sdl {

namespace {

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;
    bool vsync = false;
    Uint64 last = 0;

    ~Window() {
        renderer.reset();
        if (sdl) Sdl().DestroyRenderer(sdl);
        if (window) Sdl().DestroyWindow(window);
    }

    void SyncScreenSize() {
        int w = 0, h = 0;
        Sdl().GetRendererOutputSize(sdl, &w, &h);
        if (w > 0 && h > 0 && (w != Screen::width() || h != Screen::height())) Screen::SetSize(w, h);
    }

    // Window coordinates (top-left origin, maybe not pixels on a high-density screen) to the engine's
    // screen pixels, y growing upwards. Pixel centres, so a click on the bottom row is inside y 0..1.
    Vector2 ToScreen(int x, int y) const {
        int ww = 1, wh = 1;
        Sdl().GetWindowSize(window, &ww, &wh);
        float sx = static_cast<float>(Screen::width()) / static_cast<float>(std::max(ww, 1));
        float sy = static_cast<float>(Screen::height()) / static_cast<float>(std::max(wh, 1));
        return {(static_cast<float>(x) + 0.5f) * sx,
                static_cast<float>(Screen::height()) - (static_cast<float>(y) + 0.5f) * sy};
    }

    void PumpEvents() {
        SDL_Event e;
        while (Sdl().PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    Application::Quit();
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncScreenSize();
                    break;
                // Touches reach us as the mouse (SDL turns the first finger into button 1), so one
                // finger or the mouse is the primary pointer either way.
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT)
                        Input::PointerDown(ToScreen(e.button.x, e.button.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT)
                        Input::PointerUp(ToScreen(e.button.x, e.button.y));
                    break;
                case SDL_MOUSEMOTION:
                    Input::PointerMove(ToScreen(e.motion.x, e.motion.y));
                    break;
                case SDL_KEYDOWN: {
                    if (e.key.repeat) break;
                    SDL_Keycode sym = e.key.keysym.sym;
                    Key k = sym == SDLK_AC_BACK ? Key::Escape : Input::KeyFromName(Sdl().GetKeyName(sym));
                    if (k != Key::None) Input::KeyDown(k);
                    break;
                }
                default:
                    break;
            }
        }
    }

    // One real frame: this frame's events, the time since the previous one, update and draw.
    void Step() {
        PumpEvents();
        Uint64 now = Sdl().GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / static_cast<double>(Sdl().GetPerformanceFrequency());
        last = now;
        // A stall (a dragged window, a debugger) counts as one long frame, not a burst of catching up.
        Engine::Step(std::clamp(dt, 0.0, 0.25));
        if (!vsync) {
            // No vsync from the driver (a virtual display): pace to 60 frames a second ourselves.
            double spent = static_cast<double>(Sdl().GetPerformanceCounter() - now) /
                           static_cast<double>(Sdl().GetPerformanceFrequency());
            if (spent < 1.0 / 60) Sdl().Delay(static_cast<Uint32>((1.0 / 60 - spent) * 1000));
        }
    }

    bool Screenshot(const std::string& file, std::string* error) {
        // Draw again into the back buffer and read it before anything is presented over it.
        renderer->DrawFrame();
        Picture p;
        Sdl().GetRendererOutputSize(sdl, &p.width, &p.height);
        p.rgba.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
        if (Sdl().RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, p.rgba.data(), p.width * 4) != 0) {
            if (error) *error = std::string("cannot read the frame back: ") + Sdl().GetError();
            return false;
        }
        return WritePng(file, p, error);
    }
};

// Whether this machine has a GPU to draw with. Without one, OpenGL is Mesa's software rasteriser,
// which takes a quarter of a second to start and draws no faster than SDL's own software renderer;
// that one then draws straight into the window. A render node is what every Linux GPU driver offers.
bool NoGpu() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return false;
    return true;
#else
    return false;
#endif
}

void NoDisplay(const char* why) {
    std::cerr << "tallowen: no display available (" << why
              << "); run with --headless to play without a window\n";
}

// The end of a windowed run: everything but sound is shut down. The audio subsystem (an open
// device left mixing silence, or SDL's device-watching thread after a failed open) is left for the
// process's exit: shutting it down joins threads that only look up every period or every tenth of a
// second, and the game would wait that long to end.
void QuitLeavingAudio() {
    if (!Sdl().WasInit(SDL_INIT_AUDIO)) {
        Sdl().Quit();
        return;
    }
    Sdl().QuitSubSystem(Sdl().WasInit(SDL_INIT_EVERYTHING) & ~SDL_INIT_AUDIO);
}

}  // namespace

int RunWindowed(const std::string& scene, int width, int height, const std::string& scriptFile,
                const std::string& screenshot) {
    std::string script;
    if (!scriptFile.empty()) {
        std::ifstream in(scriptFile);
        if (!in) {
            std::cerr << "tallowen: cannot read script " << scriptFile << "\n";
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        script = text.str();
    }

    std::string why;
    if (!LoadSdl(&why)) {
        std::cerr << "tallowen: cannot open a window: " << why << "\n";
        return 1;
    }
    // The sound library loads while the window opens; the audio device is opened after the window.
    std::jthread mixerLoad = SdlAudioOutput::LoadLibraryInBackground();
    // Mouse clicks should not pose as touches; touches do pose as the mouse.
    Sdl().SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    Sdl().SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    // Let SDL_Quit close its desktop-bus connection too, so a run ends with nothing left allocated.
    Sdl().SetHint("SDL_SHUTDOWN_DBUS_ON_QUIT", "1");
    // Unless someone chose a renderer, a machine without a GPU draws in software from the start
    // (the window's own surface, no OpenGL loaded at all).
    const bool software = NoGpu() && !std::getenv("SDL_RENDER_DRIVER");
    if (software) Sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#if defined(__linux__) && !defined(__ANDROID__)
    // A desktop with neither X nor Wayland: say so plainly before the display libraries complain.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        NoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
        return 1;
    }
#endif
    if (Sdl().Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        NoDisplay(Sdl().GetError());
        return 1;
    }
    // SDL falls back to its invisible drivers when there is no display at all; unless someone asked
    // for one by name, that means there is nowhere to show a window.
    const char* driver = Sdl().GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        NoDisplay("no video device");
        Sdl().Quit();
        return 1;
    }
    int code = 0;
    {
        Window w;
        w.window = Sdl().CreateWindow("Tallowen", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                      height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!w.window) {
            NoDisplay(Sdl().GetError());
            Sdl().Quit();
            return 1;
        }
        if (!software)
            w.sdl = Sdl().CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!w.sdl) w.sdl = Sdl().CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
        if (!w.sdl) {
            NoDisplay(Sdl().GetError());
            return 1;
        }
        SDL_RendererInfo info;
        w.vsync = Sdl().GetRendererInfo(w.sdl, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        w.renderer = std::make_unique<Renderer>(w.sdl);
        w.SyncScreenSize();

        SdlAudioOutput* sound = nullptr;
        if (auto out = SdlAudioOutput::Open(&why)) {
            sound = out.get();
            AudioOutput::Install(std::move(out));
        } else
            Debug::LogWarning("Audio: no sound device (" + why + "), playing silently");

        InstallTextLayout();
        HeadlessRunner::SetScreenshotHandler(
            [&w](const std::string& file, std::string* error) { return w.Screenshot(file, error); });
        Engine::SetDrawHook([&w] {
            w.renderer->DrawFrame();
            Sdl().RenderPresent(w.sdl);
        });
        w.last = Sdl().GetPerformanceCounter();

        SceneManager::LoadScene(scene);
        bool quit = false;
        if (!script.empty()) {
            HeadlessRunner runner;
            runner.SetFrameStepper([&w](double) { w.Step(); });
            auto result = runner.RunScript(script, std::cout);
            code = result.exitCode;
            quit = result.quit || code == 2;
        }
        while (!quit && !Application::quitRequested()) {
            Input::BeginFrame();
            w.Step();
        }
        if (!screenshot.empty() && code != 2) {
            if (!w.Screenshot(screenshot, &why)) std::cout << "screenshot: " << why << "\n";
        }
        Engine::NotifyQuit();
        Engine::SetDrawHook(nullptr);
        HeadlessRunner::SetScreenshotHandler(nullptr);
        if (sound) sound->KeepDeviceOpenAtExit();
        AudioOutput::Install(nullptr);  // sources left over talk to the null output
    }
    QuitLeavingAudio();
    return code;
}

}  // namespace engine::sdl
