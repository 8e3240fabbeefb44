// tallowen: the game. Flag parsing and picking a backend; everything else lives in the layers.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/DeepLink.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/MainThreadQueue.h"
#include "engine/Preferences.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "game/duel/Boot.h"
#include "game/online/DeveloperNetStart.h"
#include "game/scenes/GameScenes.h"
#include "game/services/ConnectivityChecker.h"
#include "platform/DesktopBrowser.h"
#include "platform/HouseAds.h"
#include "platform/SingleInstance.h"
#include "platform/cloud/ServicesRun.h"

#ifdef TALLOWEN_HAVE_SDL
#include "engine/backends/sdl/SdlApp.h"
#endif

namespace {

struct Options {
    bool headless = false;
    std::string script, scene, dataDir, screenshot;
    std::string link;  // a deep link the desktop opened the game with
    int width = 540, height = 960;
    int frames = -1;
    tallowen::DeveloperNetOptions net;
    std::string services;   // empty: the shared or embedded server
    std::string probeUrl;   // empty: the services server's root, or a public page without one
    std::string storeHost;  // empty: the built-in store host
};

void Usage(std::ostream& out) {
    out << "usage: tallowen [LINK] [--headless] [--script FILE] [--scene NAME] [--data-dir DIR] [--size "
           "WxH]\n"
           "                [--screenshot FILE] [--frames N] [--services URL|off]\n"
           "                [--probe-url URL] [--store-host URL]\n";
}

bool ParseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    auto num = [](std::string_view v, int& out) {
        auto r = std::from_chars(v.data(), v.data() + v.size(), out);
        return r.ec == std::errc() && r.ptr == v.data() + v.size() && out >= 64 && out <= 8192;
    };
    return num(std::string_view(s).substr(0, x), w) && num(std::string_view(s).substr(x + 1), h);
}

// Returns 0 when parsed, else the exit code.
int Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An empty value is refused too: `--data-dir ""` from a script whose variable was unset must not
        // quietly fall back to the player's own folder.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::cerr << "tallowen: " << a << " needs a value\n";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--script") {
            if (!value(o.script)) return 2;
        } else if (a == "--scene") {
            if (!value(o.scene)) return 2;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return 2;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return 2;
        } else if (a == "--size") {
            if (!value(v)) return 2;
            if (!ParseSize(v, o.width, o.height)) {
                std::cerr << "tallowen: --size wants WIDTHxHEIGHT, such as 540x960\n";
                return 2;
            }
        } else if (a == "--frames") {
            if (!value(v)) return 2;
            auto r = std::from_chars(v.data(), v.data() + v.size(), o.frames);
            if (r.ec != std::errc() || r.ptr != v.data() + v.size() || o.frames < 0) {
                std::cerr << "tallowen: --frames wants a whole number\n";
                return 2;
            }
            if (o.frames > engine::HeadlessRunner::kMaxFrames) {
                std::cerr << "tallowen: --frames takes at most " << engine::HeadlessRunner::kMaxFrames
                          << "\n";
                return 2;
            }
        } else if (a == "--services") {
            if (!value(o.services)) return 2;
            if (!platform::cloud::ServicesRun::IsValidAddress(o.services)) {
                std::cerr << "tallowen: --services wants an http:// or https:// address, or off\n";
                return 2;
            }
        } else if (a == "--probe-url" || a == "--store-host") {
            std::string& out = a == "--probe-url" ? o.probeUrl : o.storeHost;
            if (!value(out)) return 2;
            if (out == "off" || !platform::cloud::ServicesRun::IsValidAddress(out)) {
                std::cerr << "tallowen: " << a << " wants an http:// or https:// address\n";
                return 2;
            }
            if (a == "--store-host" && out.back() == '/') out.pop_back();
        } else if (a == "--net-host" || a == "--net-join") {
            if (!value(v)) return 2;
            bool join = a == "--net-join";
            std::string why;
            if (o.net.mode != tallowen::DeveloperNetOptions::Mode::None) {
                std::cerr << "tallowen: give only one of --net-host and --net-join\n";
                return 2;
            }
            if (!tallowen::DeveloperNetOptions::ParseEndpoint(v, join, o.net.address, o.net.port, why)) {
                std::cerr << "tallowen: " << a << " " << why << "\n";
                return 2;
            }
            o.net.mode =
                join ? tallowen::DeveloperNetOptions::Mode::Join : tallowen::DeveloperNetOptions::Mode::Host;
        } else if (a == "--help" || a == "-h") {
            Usage(std::cout);
            return -1;
        } else if (a.rfind("--", 0) != 0 && a.find(':') != std::string::npos && o.link.empty()) {
            o.link = a;  // checked once the log is open: a malformed link is logged and ignored
        } else {
            std::cerr << "tallowen: unknown option " << a << "\n";
            Usage(std::cerr);
            return 2;
        }
    }
    if (!o.script.empty()) {
        std::error_code ec;
        if (std::filesystem::is_directory(o.script, ec)) {
            std::cerr << "tallowen: the script " << o.script << " is a folder, not a file\n";
            return 2;
        }
    }
    return 0;
}

int RunHeadless(const Options& o, const std::string& scene) {
    // The script is read and checked before anything runs: a malformed one starts no scene. The
    // runner exists before the scene is built so a first expect sees what the build logged.
    std::string script;
    if (!o.script.empty()) {
        std::ifstream in(o.script);
        if (!in) {
            std::cerr << "tallowen: cannot read script " << o.script << "\n";
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        if (in.bad()) {
            std::cerr << "tallowen: cannot read script " << o.script << "\n";
            return 2;
        }
        script = text.str();
        if (!engine::HeadlessRunner::CheckScript(script, std::cout)) return 2;
    }
    engine::HeadlessRunner runner;
    engine::SceneManager::LoadScene(scene);
    int code = 0;
    if (!o.script.empty()) {
        auto result = runner.RunScript(script, std::cout);
        code = result.exitCode;
        if (code == 2) return code;
        if (o.frames > 0) runner.Frames(o.frames);
    } else {
        // Without a script, a short run: a second of frames unless told otherwise.
        int frames = o.frames >= 0 ? o.frames : 60;
        for (int i = 0; i < frames && !engine::Application::quitRequested(); ++i) runner.Frame();
    }
    if (!o.screenshot.empty()) {
        std::string why;
        if (!engine::HeadlessRunner::Screenshot(o.screenshot, &why))
            std::cout << "screenshot: " << why << "\n";
    }
    engine::Engine::NotifyQuit();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    int parsed = Parse(argc, argv, o);
    if (parsed == -1) return 0;
    if (parsed != 0) return parsed;

    std::string folder = o.dataDir.empty() ? engine::Application::DefaultDataFolder() : o.dataDir;
    if (!engine::Application::SetDataFolder(folder)) return 1;
    engine::Debug::SetLogFile(engine::Application::dataFolder() + "/log.txt");
    engine::MainThreadQueue::MarkMainThread();
    engine::Screen::SetSize(o.width, o.height);

    // A link for a game that already runs on this data folder goes there, and this launch ends.
    if (!o.link.empty() && engine::DeepLink::IsWellFormed(o.link) &&
        platform::SingleInstance::HandOver(engine::Application::dataFolder(), o.link)) {
        std::cout << "tallowen: the running game took the link\n";
        return 0;
    }
    if (!o.link.empty()) engine::DeepLink::SetLaunchLink(o.link);
    platform::SingleInstance instance;
    instance.Listen(engine::Application::dataFolder());

    tallowen::DeveloperNetStart::Configure(o.net);
    if (!o.probeUrl.empty()) tallowen::ConnectivityChecker::probeAddress = o.probeUrl;
    if (!o.storeHost.empty()) tallowen::Boot::storeHost = o.storeHost;
    tallowen::RegisterGameScenes();
    std::string scene = o.scene.empty() ? tallowen::FirstSceneName() : o.scene;
    if (!engine::SceneManager::HasScene(scene)) {
        std::cerr << "tallowen: no scene named " << scene << "\n";
        return 2;
    }

    // The cloud for this run; it ends (uploading what is left) when main returns.
    platform::cloud::ServicesRun services(o.services);
    // At the end the analytics' last round waits on the network and on disk flushes, and closing the
    // save store on flushes of its own: the two go side by side.
    auto finish = [&services](int code) {
        services.BeginStop();
        engine::Preferences::Close();
        return code;
    };

    if (o.headless) {
#ifdef TALLOWEN_HAVE_SDL
        // The same drawing as the window, on a software renderer in memory: no display needed.
        engine::sdl::InstallHeadlessRendering();
#endif
        // Adverts load in step with the virtual clock, so a script sees them on the same frame.
        platform::HouseAds::SetSettleEachCall(true);
        return finish(RunHeadless(o, scene));
    }
#ifdef TALLOWEN_HAVE_SDL
    // Only a windowed game opens pages in the desktop's browser; headless runs keep them in the log.
    engine::Application::urlOpener() = [](const std::string& url) { platform::DesktopBrowser::Open(url); };
    return finish(engine::sdl::RunWindowed(scene, o.width, o.height, o.script, o.screenshot));
#else
    std::cerr << "tallowen: this build has no window backend; run it with --headless\n";
    return 1;
#endif
}
