/*
 * Holds the program's process-wide state: the data folder and the paths derived from it, the quit
 * flag, and the addresses asked for with their opener. It all sits in one AppState that the static
 * methods share. The path getters settle on the default folder when none has been accepted, so a
 * program that wants another one calls SetDataFolder before the first of them. Quit merely raises
 * a flag for others to poll, and nothing here runs the quitting handler.
 */
#include "engine/Application.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/Debug.h"

namespace engine {

namespace {
struct AppState {
    // An empty folder means none has been accepted yet; dataFolder relies on this.
    std::string folder, persistent, cache;
    bool quit = false;
    std::vector<std::string> urls;
    std::function<void(const std::string&)> opener;
    std::function<void()> onQuitting;
};
AppState& S() {
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static AppState s;
    return s;
}
}  // namespace

const std::string& Application::engineVersion() {
    static const std::string v = "1.0.0";
    return v;
}

const std::string& Application::version() {
    static const std::string v = TALLOWEN_VERSION_TEXT;
    return v;
}

const std::string& Application::identifier() {
    static const std::string id = "com.Kelvarin.Tallowen";
    return id;
}

// An empty variable counts as unset. XDG_DATA_HOME=/data gives /data/tallowen; without it,
// HOME=/home/me gives /home/me/.local/share/tallowen; with neither, the path is relative to the
// working directory.
std::string Application::DefaultDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home && *home ? home : ".") / ".local" / "share";
    }
    return (base / "tallowen").string();
}

// When the folder is refused, the state isn't touched, so one accepted earlier stays in use.
bool Application::SetDataFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path root(folder);
    fs::create_directories(root, ec);
    if (ec || !fs::is_directory(root)) {
        Debug::LogError("Application: cannot use data folder " + folder + ": " +
                        (ec ? ec.message() : std::string("not a directory")));
        return false;
    }
    fs::create_directories(root / "cache", ec);
    S().folder = root.string();
    S().persistent = root.string();
    S().cache = (root / "cache").string();
    return true;
}

const std::string& Application::dataFolder() {
    // If the default folder is refused too, the string stays empty and the next call tries again.
    if (S().folder.empty()) SetDataFolder(DefaultDataFolder());
    return S().folder;
}
const std::string& Application::persistentDataPath() {
    // Called for its side effect: it fills in the paths if no folder has been set.
    dataFolder();
    return S().persistent;
}
const std::string& Application::temporaryCachePath() {
    dataFolder();
    return S().cache;
}

namespace {
std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    // On Linux this link names the running binary. Where it can't be read, the working directory
    // stands in.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::filesystem::current_path(ec);
    return exe.parent_path();
}
}  // namespace

std::string Application::assetsFolder() {
    namespace fs = std::filesystem;
    const char* env = std::getenv("TALLOWEN_ASSETS_DIR");
    if (env && *env) return env;
    fs::path exeDir = ExecutableFolder();
    std::error_code ec;
    // For /opt/game/bin/tallowen the candidates are /opt/game/bin/assets,
    // /opt/game/share/tallowen/assets and /opt/game/assets, in that order.
    for (const fs::path& candidate :
         {exeDir / "assets", exeDir.parent_path() / "share" / "tallowen" / "assets",
          exeDir.parent_path() / "assets"})
        if (fs::is_directory(candidate, ec)) return candidate.lexically_normal().string();
    return (exeDir / "assets").string();
}

void Application::Quit() {
    S().quit = true;
}
bool Application::quitRequested() {
    return S().quit;
}
void Application::ResetQuit() {
    S().quit = false;
}
// There is one slot, handed out by reference: assigning to it replaces the handler set before.
std::function<void()>& Application::onQuitting() {
    return S().onQuitting;
}

void Application::OpenURL(const std::string& url) {
    // Recorded before the opener runs, so the address is listed even when no opener is set.
    S().urls.push_back(url);
    if (S().opener) S().opener(url);
}
const std::vector<std::string>& Application::openedURLs() {
    return S().urls;
}
std::function<void(const std::string&)>& Application::urlOpener() {
    return S().opener;
}

}  // namespace engine
