/*
 * Remembers what the player answered to each permission request and shows the dialogs that ask or
 * change it. The states live in one PermissionStore, loaded from a JSON file on first use and
 * written back by SetState. RequestUserPermission answers from a settled state, or else calls the
 * presenter, then stores the answer and posts the matching callback to the main thread.
 * AppSettingsScreen offers another way to change the notification state. The store's mutex is not
 * recursive, so presenters and openers are copied under it and called after it is released.
 */
#include "platform/Permission.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/MainThreadQueue.h"
#include "platform/SystemDialog.h"

namespace platform {
namespace fs = std::filesystem;

namespace {
// The mutex guards all other fields. Functions ending in Locked expect the caller to hold it.
struct PermissionStore {
    std::mutex mutex;
    std::string folder;  // the data folder the states below were read from
    std::map<std::string, PermissionState> states;
    Permission::Presenter presenter;
    AppSettingsScreen::Opener opener;
    int opened = 0;
};
PermissionStore& P() {
    static PermissionStore s;
    return s;
}

// These names are the file format: LoadLocked matches stored text against them, so a state saved
// under a name since changed would read as not asked.
const char* StateName(PermissionState s) {
    switch (s) {
        case PermissionState::Granted:
            return "granted";
        case PermissionState::Denied:
            return "denied";
        case PermissionState::DeniedDontAskAgain:
            return "denied_dont_ask_again";
        case PermissionState::NotAsked:
            break;
    }
    return "not_asked";
}

fs::path StoreFile(const std::string& folder) {
    return fs::path(folder) / "os" / "permissions.json";
}

// Reads the states once per data folder; a broken file counts as nothing asked yet.
void LoadLocked() {
    const std::string& folder = engine::Application::dataFolder();
    if (P().folder == folder) return;
    // Noting the folder before reading means a missing or broken file is tried once, not on each
    // call; a changed data folder clears the old states and loads again.
    P().folder = folder;
    P().states.clear();
    std::ifstream in(StoreFile(folder));
    if (!in) return;
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) {
        engine::Debug::LogWarning(
            "Permissions: the stored permission states are unreadable; starting afresh");
        return;
    }
    for (auto& [name, value] : j.items()) {
        if (!value.is_string()) continue;
        for (auto s :
             {PermissionState::Granted, PermissionState::Denied, PermissionState::DeniedDontAskAgain})
            if (value.get<std::string>() == StateName(s)) P().states[name] = s;
    }
}

void SaveLocked() {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [name, s] : P().states) j[name] = StateName(s);
    std::error_code ec;
    fs::path file = StoreFile(P().folder);
    fs::create_directories(file.parent_path(), ec);
    // The text goes to a temporary file that is then renamed over the old one, so a reader does
    // not meet a half-written file. The inner block ends first because the stream must be flushed
    // and closed before the rename.
    fs::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << j.dump(2);
        if (!out) {
            engine::Debug::LogError("Permissions: cannot store the permission states in " + file.string());
            return;
        }
    }
    fs::rename(tmp, file, ec);
}

std::string Friendly(const std::string& permission) {
    return permission == Permission::PostNotifications ? "send you notifications" : "use " + permission;
}
}  // namespace

PermissionState Permission::State(const std::string& permission) {
    std::lock_guard lock(P().mutex);
    LoadLocked();
    auto it = P().states.find(permission);
    return it == P().states.end() ? PermissionState::NotAsked : it->second;
}

void Permission::SetState(const std::string& permission, PermissionState state) {
    std::lock_guard lock(P().mutex);
    // Loading has to come before the change, or saving would write out a map without the states
    // already in the file. NotAsked is stored as absence, which State reads back as NotAsked.
    LoadLocked();
    if (state == PermissionState::NotAsked)
        P().states.erase(permission);
    else
        P().states[permission] = state;
    SaveLocked();
}

bool Permission::HasUserAuthorizedPermission(const std::string& permission) {
    return State(permission) == PermissionState::Granted;
}

void Permission::SetPresenter(Presenter presenter) {
    std::lock_guard lock(P().mutex);
    P().presenter = std::move(presenter);
}

void Permission::RequestUserPermission(const std::string& permission, PermissionCallbacks callbacks) {
    // The answer is copied into several button handlers; the shared pointer lets the copies use
    // one set of callbacks and keeps it alive until the posted call has run.
    auto cb = std::make_shared<PermissionCallbacks>(std::move(callbacks));
    auto answer = [permission, cb](std::optional<PermissionAnswer> a) {
        // A presenter that passes no answer counts as a plain denial, so the player can be asked
        // again.
        PermissionAnswer result = a.value_or(PermissionAnswer::Denied);
        switch (result) {
            case PermissionAnswer::Granted:
                SetState(permission, PermissionState::Granted);
                break;
            case PermissionAnswer::Denied:
                SetState(permission, PermissionState::Denied);
                break;
            case PermissionAnswer::DeniedAndDontAskAgain:
                SetState(permission, PermissionState::DeniedDontAskAgain);
                break;
        }
        // The system answers on the main thread, after the dialog has gone.
        engine::MainThreadQueue::Post([permission, cb, result] {
            const auto& f = result == PermissionAnswer::Granted  ? cb->PermissionGranted
                            : result == PermissionAnswer::Denied ? cb->PermissionDenied
                                                                 : cb->PermissionDeniedAndDontAskAgain;
            if (f) f(permission);
        });
    };
    // Granted and DeniedDontAskAgain are settled and show no dialog. A first request calls the
    // presenter with false; after a Denied it gets true, which adds the "Don't ask again" button
    // in the drawn dialog.
    PermissionState now = State(permission);
    if (now == PermissionState::Granted) return answer(PermissionAnswer::Granted);
    if (now == PermissionState::DeniedDontAskAgain) return answer(PermissionAnswer::DeniedAndDontAskAgain);
    Presenter presenter;
    {
        std::lock_guard lock(P().mutex);
        presenter = P().presenter;
    }
    if (!presenter) presenter = DrawnDialog();
    presenter(permission, now == PermissionState::Denied, answer);
}

Permission::Presenter Permission::DrawnDialog() {
    return [](const std::string& permission, bool offerDontAskAgain,
              std::function<void(std::optional<PermissionAnswer>)> answer) {
        std::vector<SystemDialogButton> buttons;
        if (offerDontAskAgain)
            buttons.push_back({"DontAskAgain", "Don't ask again",
                               [answer] { answer(PermissionAnswer::DeniedAndDontAskAgain); }});
        buttons.push_back({"DontAllow", "Don't allow", [answer] { answer(PermissionAnswer::Denied); }});
        buttons.push_back({"Allow", "Allow", [answer] { answer(PermissionAnswer::Granted); }});
        SystemDialog::Open("PermissionDialog", "Allow Tallowen to " + Friendly(permission) + "?", "",
                           buttons);
    };
}

// ---- the app's settings screen ----

namespace {
// Turning off stores Denied, not DeniedDontAskAgain, so a later request shows the dialog again;
// turning on also gets out of DeniedDontAskAgain. After the change the screen is drawn anew,
// reading the state afresh for its text and button.
void DrawSettings(const std::string& packageName) {
    bool on = Permission::HasUserAuthorizedPermission(Permission::PostNotifications);
    std::string message = packageName + "\n\nNotifications: " + (on ? "Allowed" : "Not allowed");
    SystemDialog::Open("AppSettingsScreen", "App info", message,
                       {{"ToggleNotifications", on ? "Turn notifications off" : "Allow notifications",
                         [packageName, on] {
                             Permission::SetState(Permission::PostNotifications,
                                                  on ? PermissionState::Denied : PermissionState::Granted);
                             DrawSettings(packageName);
                         }},
                        {"Back", "Back", nullptr}},
                       true);
}
}  // namespace

void AppSettingsScreen::SetOpener(Opener opener) {
    std::lock_guard lock(P().mutex);
    P().opener = std::move(opener);
}

void AppSettingsScreen::Open(const std::string& packageName) {
    Opener opener;
    {
        std::lock_guard lock(P().mutex);
        ++P().opened;
        opener = P().opener;
    }
    if (opener)
        opener(packageName);
    else
        DrawSettings(packageName);
}

int AppSettingsScreen::timesOpened() {
    std::lock_guard lock(P().mutex);
    return P().opened;
}

void AppSettingsScreen::ResetForTests() {
    std::lock_guard lock(P().mutex);
    P().opener = nullptr;
    P().presenter = nullptr;
    P().opened = 0;
    // Clearing the folder name makes the next access load the states again from the file, which
    // this leaves on disk.
    P().folder.clear();
    P().states.clear();
}

}  // namespace platform
