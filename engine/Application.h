#pragma once
// What the running program knows about itself: its version, where it may keep files, and whether
// someone asked it to quit.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Application {
public:
    static const std::string& version();        // the version text of the build, "1.61"
    static const std::string& identifier();     // the package id, "com.Kelvarin.Tallowen"
    static const std::string& engineVersion();  // the version text of our engine, "1.0.0"

    // One data folder holds everything the game writes. By default the XDG data folder
    // ($XDG_DATA_HOME or ~/.local/share)/tallowen. Creates the folders; false when it can't.
    static bool SetDataFolder(const std::string& folder);
    static std::string DefaultDataFolder();
    static const std::string& dataFolder();
    static const std::string& persistentDataPath();  // the data folder itself
    static const std::string& temporaryCachePath();  // "cache" inside the data folder

    // The folder of the game's read-only files (localisation tables, fonts, service content): the
    // first that exists of $TALLOWEN_ASSETS_DIR, "assets" beside the executable (a build folder links
    // the source tree's there), the install prefix's share/tallowen/assets, and "assets" one folder up
    // (test programs sit in a subfolder of the build folder). None existing, the one beside the
    // executable, so messages name where it was looked for.
    static std::string assetsFolder();

    static void Quit();
    static bool quitRequested();
    static void ResetQuit();
    static std::function<void()>& onQuitting();  // run once when the frame loop ends because of Quit

    // Opens an address in whatever the desktop has for it; the platform layer decides how. Every
    // address asked for is remembered so tests can see it.
    static void OpenURL(const std::string& url);
    static const std::vector<std::string>& openedURLs();
    static std::function<void(const std::string&)>& urlOpener();
};

}  // namespace engine
