#pragma once
// Stand-in for the phone's runtime permissions: each permission is not asked yet, granted, denied,
// or denied with "don't ask again", kept in the data folder across runs. A request shows the
// system's dialog through the presenter (drawn over the game by default); once the player chose
// "don't ask again" the system answers at once without a dialog, as a phone does.
#include <functional>
#include <optional>
#include <string>

namespace platform {

enum class PermissionState { NotAsked, Granted, Denied, DeniedDontAskAgain };
enum class PermissionAnswer { Granted, Denied, DeniedAndDontAskAgain };

struct PermissionCallbacks {
    std::function<void(const std::string&)> PermissionGranted;
    std::function<void(const std::string&)> PermissionDenied;
    std::function<void(const std::string&)> PermissionDeniedAndDontAskAgain;
};

class Permission {
public:
    static constexpr const char* PostNotifications = "android.permission.POST_NOTIFICATIONS";

    static bool HasUserAuthorizedPermission(const std::string& permission);
    // Exactly one callback runs, on the main thread. A dialog dismissed without an answer is a denial.
    static void RequestUserPermission(const std::string& permission, PermissionCallbacks callbacks);

    // Shows the system's request; `answer` gets nullopt when the dialog was dismissed.
    using Presenter = std::function<void(const std::string& permission, bool offerDontAskAgain,
                                         std::function<void(std::optional<PermissionAnswer>)> answer)>;
    static void SetPresenter(Presenter presenter);  // nullptr: the drawn dialog
    static Presenter DrawnDialog();

    // What the app's settings screen switches; also read back by the tests.
    static PermissionState State(const std::string& permission);
    static void SetState(const std::string& permission, PermissionState state);
};

// The app's details screen in the system settings, where the player switches its permissions.
class AppSettingsScreen {
public:
    using Opener = std::function<void(const std::string& packageName)>;
    static void SetOpener(Opener opener);  // nullptr: the drawn screen
    static void Open(const std::string& packageName);
    static int timesOpened();
    static void ResetForTests();
};

}  // namespace platform
