#pragma once
// Stand-in for the app store's in-app services: the review card and the update check. Operations
// complete later (poll IsDone once per frame); each ends with an error code whose first value is
// the no-error code. Names follow the store's own.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

enum class ReviewErrorCode { NoError, PlayStoreNotFound, ErrorRequestingFlow, ErrorLaunchingFlow };
const char* ReviewErrorCodeName(ReviewErrorCode code);

enum class AppUpdateErrorCode {
    NoError,
    NoErrorPartiallyAllowed,
    ErrorUnknown,
    ErrorApiNotAvailable,
    ErrorInvalidRequest,
    ErrorUpdateUnavailable,
    ErrorUpdateNotAllowed,
    ErrorDownloadNotPresent,
    ErrorUpdateInProgress,
    ErrorInternalError,
    ErrorUserCanceled,
    ErrorUpdateFailed,
    ErrorPlayStoreNotFound,
    ErrorAppNotOwned,
};
const char* AppUpdateErrorCodeName(AppUpdateErrorCode code);

enum class UpdateAvailability {
    Unknown,
    UpdateNotAvailable,
    UpdateAvailable,
    DeveloperTriggeredUpdateInProgress
};
const char* UpdateAvailabilityName(UpdateAvailability a);

// One store operation; completed from any thread, read on the main thread.
template <class T, class E>
class StoreOperation {
public:
    struct State {
        std::mutex mutex;
        bool done = false;
        E error{};
        std::optional<T> result;
    };
    StoreOperation() : s_(std::make_shared<State>()) {}
    bool IsDone() const {
        std::lock_guard lock(s_->mutex);
        return s_->done;
    }
    bool IsSuccessful() const {
        std::lock_guard lock(s_->mutex);
        return s_->done && s_->error == E{};
    }
    E Error() const {
        std::lock_guard lock(s_->mutex);
        return s_->error;
    }
    std::optional<T> GetResult() const {
        std::lock_guard lock(s_->mutex);
        return s_->result;
    }
    void Complete(E error, std::optional<T> result = std::nullopt) const {
        std::lock_guard lock(s_->mutex);
        if (s_->done) return;
        s_->done = true;
        s_->error = error;
        s_->result = std::move(result);
    }

private:
    std::shared_ptr<State> s_;
};

struct PlayReviewInfo {
    std::string flowId;
};
struct NoResult {};

class ReviewManager {
public:
    StoreOperation<PlayReviewInfo, ReviewErrorCode> RequestReviewFlow();
    // Shows the review card when the store's quota allows (at most once in `QuotaPeriod()`, however
    // often the game asks); completes when the card is gone, or at once when it is not shown.
    StoreOperation<NoResult, ReviewErrorCode> LaunchReviewFlow(const PlayReviewInfo& info);

    static std::chrono::hours QuotaPeriod() { return std::chrono::hours(24 * 30); }
    // Tests: force each step's error (NoError: the real behaviour) and see what the store kept.
    static void ForceErrors(ReviewErrorCode request, ReviewErrorCode launch);
    static int cardsShown();
    static std::optional<int> lastRating();
    static void ResetForTests();
};

struct AppUpdateInfo {
    UpdateAvailability availability = UpdateAvailability::Unknown;
    int availableVersionCode = 0;
};
struct AppUpdateOptions {
    bool immediate = true;
    bool allowAssetPackDeletion = false;
    static AppUpdateOptions ImmediateAppUpdateOptions(bool allowAssetPackDeletion = false) {
        return {true, allowAssetPackDeletion};
    }
};

class AppUpdateManager {
public:
    // Asks the store (the services server's published build) whether a newer build is out.
    StoreOperation<AppUpdateInfo, AppUpdateErrorCode> GetAppUpdateInfo();
    // Opens the store's blocking update screen; completes when the player leaves it.
    StoreOperation<NoResult, AppUpdateErrorCode> StartUpdate(const AppUpdateInfo& info,
                                                             const AppUpdateOptions& options);

    // The build installed: the version's digits, "1.61" is build 161.
    static int InstalledVersionCode();
    // Where the published build comes from; by default the services server. Answers nullopt when
    // the store cannot be reached. Runs on a worker thread.
    using PublishedBuildSource = std::function<std::optional<int>()>;
    static void SetPublishedBuildSource(PublishedBuildSource source);
    static int updateScreensShown();
    static void ResetForTests();
};

}  // namespace platform
