/*
 * Plays the app store locally: a review card limited by a quota, and an update check that compares
 * build numbers. Each call returns a StoreOperation whose copies share one state, so a dialog
 * button or background task can complete what the caller polls. Review operations finish at once
 * unless a card is drawn; the update check may go through a background task. Counters, forced
 * errors and the build source live in one mutex-guarded state, while the date of the last card
 * lives in a file.
 */
#include "platform/Store.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/Background.h"
#include "platform/SystemDialog.h"
#include "platform/cloud/CloudServices.h"
#include "platform/cloud/HttpWorker.h"

namespace platform {
namespace fs = std::filesystem;

const char* ReviewErrorCodeName(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError:
            return "NoError";
        case ReviewErrorCode::PlayStoreNotFound:
            return "PlayStoreNotFound";
        case ReviewErrorCode::ErrorRequestingFlow:
            return "ErrorRequestingFlow";
        case ReviewErrorCode::ErrorLaunchingFlow:
            return "ErrorLaunchingFlow";
    }
    // Reached only by a value outside the enum.
    return "ErrorRequestingFlow";
}

const char* AppUpdateErrorCodeName(AppUpdateErrorCode code) {
    // Indexed by the enum's value, so the order must match AppUpdateErrorCode: ErrorUserCanceled
    // is 10 and finds the eleventh name. A new code needs its name at the same position.
    static const char* names[] = {"NoError",
                                  "NoErrorPartiallyAllowed",
                                  "ErrorUnknown",
                                  "ErrorApiNotAvailable",
                                  "ErrorInvalidRequest",
                                  "ErrorUpdateUnavailable",
                                  "ErrorUpdateNotAllowed",
                                  "ErrorDownloadNotPresent",
                                  "ErrorUpdateInProgress",
                                  "ErrorInternalError",
                                  "ErrorUserCanceled",
                                  "ErrorUpdateFailed",
                                  "ErrorPlayStoreNotFound",
                                  "ErrorAppNotOwned"};
    // A negative value turns into a huge index here and falls back to "ErrorUnknown".
    auto i = static_cast<size_t>(code);
    return i < std::size(names) ? names[i] : "ErrorUnknown";
}

const char* UpdateAvailabilityName(UpdateAvailability a) {
    switch (a) {
        case UpdateAvailability::Unknown:
            return "Unknown";
        case UpdateAvailability::UpdateNotAvailable:
            return "UpdateNotAvailable";
        case UpdateAvailability::UpdateAvailable:
            return "UpdateAvailable";
        case UpdateAvailability::DeveloperTriggeredUpdateInProgress:
            return "DeveloperTriggeredUpdateInProgress";
    }
    return "Unknown";
}

namespace {
// Shared by both managers. Hold the mutex for every access, and copy values out before doing
// slower work.
struct StoreState {
    std::mutex mutex;
    ReviewErrorCode forcedRequest = ReviewErrorCode::NoError;
    ReviewErrorCode forcedLaunch = ReviewErrorCode::NoError;
    int cards = 0;
    std::optional<int> rating;
    // Empty means the default: ask the services server.
    AppUpdateManager::PublishedBuildSource source;
    int updateScreens = 0;
};
StoreState& S() {
    // Built on first use, and the language makes that initialization thread-safe.
    static StoreState s;
    return s;
}

fs::path QuotaFile() {
    return fs::path(engine::Application::dataFolder()) / "store" / "review.json";
}

// The store's own memory of when it last showed this app's card, kept across runs.
bool QuotaAllowsCard() {
    std::ifstream in(QuotaFile());
    if (!in) return true;
    // With exceptions off, broken JSON gives a discarded value that fails is_object. A missing or
    // damaged file therefore counts as "never shown" and allows the card.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object() || !j.contains("lastShown") || !j["lastShown"].is_number_integer()) return true;
    auto last = std::chrono::system_clock::time_point(std::chrono::seconds(j["lastShown"].get<int64_t>()));
    auto now = std::chrono::system_clock::now();
    // The period is 720 hours: a card shown on day 0 blocks one on day 29 and allows one on day
    // 30. A saved time in the future, as after the clock was set back, allows the card instead of
    // blocking it until that date.
    return now < last || now - last >= ReviewManager::QuotaPeriod();
}

void SpendQuota() {
    // File errors are ignored: if the write fails, the card still shows but the date is not
    // remembered.
    std::error_code ec;
    fs::create_directories(QuotaFile().parent_path(), ec);
    auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    std::ofstream(QuotaFile(), std::ios::trunc) << nlohmann::json{{"lastShown", now.count()}}.dump();
}

const char* kStarFull = "\xE2\x98\x85";
const char* kStarEmpty = "\xE2\x98\x86";

void DrawReviewCard(StoreOperation<NoResult, ReviewErrorCode> done) {
    // Shared by the star buttons and the closing buttons, which outlive this function. 0 means no
    // star was tapped.
    auto rating = std::make_shared<int>(0);
    auto finish = [done, rating](bool submitted) {
        {
            std::lock_guard lock(S().mutex);
            // Submitting without a star, or choosing "Not now", keeps the rating from an earlier
            // card.
            if (submitted && *rating > 0) S().rating = *rating;
        }
        // The store never tells the game what the player did.
        done.Complete(ReviewErrorCode::NoError, NoResult{});
    };
    engine::GameObject* card =
        SystemDialog::Open("ReviewCard", "Enjoying Tallowen?", "Tap a star to rate it on the store.",
                           {{"NotNow", "Not now", [finish] { finish(false); }},
                            {"Submit", "Submit", [finish] { finish(true); }}});
    engine::Transform* t = SystemDialog::Card(card);
    // The click handlers share this list, so each star can repaint the whole row, including stars
    // added after its own handler was made.
    auto stars = std::make_shared<std::vector<engine::Ref<engine::Text>>>();
    for (int i = 1; i <= 5; ++i) {
        engine::GameObject* star = engine::GameObject::CreateUI(("Star" + std::to_string(i)).c_str(), t);
        // Centres the row on the third star: x runs -260, -130, 0, 130, 260. At 110 wide,
        // neighbours are 20 apart.
        star->rectTransform()->anchoredPosition = {(i - 3) * 130.f, -70};
        star->rectTransform()->sizeDelta = {110, 100};
        auto* text = star->AddComponent<engine::Text>();
        text->text = kStarEmpty;
        text->fontSize = 80;
        text->color = {0.98f, 0.72f, 0.1f, 1};
        stars->push_back(engine::Ref<engine::Text>(text));
        star->AddComponent<engine::Button>()->onClick.AddListener([stars, rating, i] {
            *rating = i;
            // Tapping star 3 fills indexes 0 to 2 and empties 3 and 4, so a lower tap also takes
            // stars back. The null check skips a text that no longer exists.
            for (int k = 0; k < static_cast<int>(stars->size()); ++k)
                if (auto* s = (*stars)[k].get()) s->text = k < i ? kStarFull : kStarEmpty;
        });
    }
}

// The default build source, called from the background task in GetAppUpdateInfo. No address, a
// status other than 200, or a body without an integer versionCode all give nullopt, which that
// task reports as ErrorInternalError.
std::optional<int> PublishedBuildFromServices() {
    std::string base = cloud::CloudServices::Address();
    if (base.empty()) return std::nullopt;
    auto r = cloud::HttpWorker::Perform(
        cloud::HttpRequest::Get(base + "/store/v1/apps/" + engine::Application::identifier(), 5000));
    if (r.status != 200) return std::nullopt;
    nlohmann::json j = nlohmann::json::parse(r.body, nullptr, false);
    if (!j.is_object() || !j.contains("versionCode") || !j["versionCode"].is_number_integer())
        return std::nullopt;
    return j["versionCode"].get<int>();
}
}  // namespace

StoreOperation<PlayReviewInfo, ReviewErrorCode> ReviewManager::RequestReviewFlow() {
    StoreOperation<PlayReviewInfo, ReviewErrorCode> op;
    ReviewErrorCode forced;
    {
        std::lock_guard lock(S().mutex);
        forced = S().forcedRequest;
    }
    // Either way the operation is already complete when returned. The flow id must not be empty,
    // because LaunchReviewFlow refuses an empty one.
    if (forced != ReviewErrorCode::NoError)
        op.Complete(forced);
    else
        op.Complete(ReviewErrorCode::NoError, PlayReviewInfo{"review-flow"});
    return op;
}

StoreOperation<NoResult, ReviewErrorCode> ReviewManager::LaunchReviewFlow(const PlayReviewInfo& info) {
    StoreOperation<NoResult, ReviewErrorCode> op;
    ReviewErrorCode forced;
    {
        std::lock_guard lock(S().mutex);
        forced = S().forcedLaunch;
    }
    // A forced error wins over the check for an empty flow id, as in a default-made
    // PlayReviewInfo.
    if (forced != ReviewErrorCode::NoError || info.flowId.empty()) {
        op.Complete(forced != ReviewErrorCode::NoError ? forced : ReviewErrorCode::ErrorLaunchingFlow);
        return op;
    }
    // A card held back by the quota, or already open, still reports NoError, so the caller cannot
    // tell whether one was shown.
    if (!QuotaAllowsCard() || SystemDialog::IsOpen("ReviewCard")) {
        op.Complete(ReviewErrorCode::NoError, NoResult{});
        return op;
    }
    // Spent before the player answers, so "Not now" uses up the period as well.
    SpendQuota();
    {
        std::lock_guard lock(S().mutex);
        ++S().cards;
    }
    // The card's buttons hold a copy of op and complete it when pressed.
    DrawReviewCard(op);
    return op;
}

void ReviewManager::ForceErrors(ReviewErrorCode request, ReviewErrorCode launch) {
    std::lock_guard lock(S().mutex);
    S().forcedRequest = request;
    S().forcedLaunch = launch;
}
int ReviewManager::cardsShown() {
    std::lock_guard lock(S().mutex);
    return S().cards;
}
std::optional<int> ReviewManager::lastRating() {
    std::lock_guard lock(S().mutex);
    return S().rating;
}
void ReviewManager::ResetForTests() {
    {
        std::lock_guard lock(S().mutex);
        S().forcedRequest = S().forcedLaunch = ReviewErrorCode::NoError;
        S().cards = 0;
        S().rating.reset();
    }
    std::error_code ec;
    // The quota must go too, or a card shown by one test would block the next. The error code
    // keeps a missing file from throwing.
    fs::remove(QuotaFile(), ec);
}

int AppUpdateManager::InstalledVersionCode() {
    int code = 0;
    // Each digit is appended and other characters are skipped: "1.61" goes 1, 16, 161. A version
    // without digits gives 0.
    for (char c : engine::Application::version())
        if (c >= '0' && c <= '9') code = code * 10 + (c - '0');
    return code;
}

void AppUpdateManager::SetPublishedBuildSource(PublishedBuildSource source) {
    std::lock_guard lock(S().mutex);
    S().source = std::move(source);
}

StoreOperation<AppUpdateInfo, AppUpdateErrorCode> AppUpdateManager::GetAppUpdateInfo() {
    StoreOperation<AppUpdateInfo, AppUpdateErrorCode> op;
    PublishedBuildSource source;
    {
        std::lock_guard lock(S().mutex);
        // Copied so that the source, which may be slow, runs without the lock held.
        source = S().source;
    }
    if (!source) {
        if (cloud::CloudServices::Address().empty()) {
            op.Complete(AppUpdateErrorCode::ErrorApiNotAvailable);  // no store on this machine
            return op;
        }
        source = PublishedBuildFromServices;
    }
    // Read on the calling thread, so the background task works only with captured values.
    int installed = InstalledVersionCode();
    RunInBackground([op, source, installed] {
        std::optional<int> published = source();
        if (!published) return op.Complete(AppUpdateErrorCode::ErrorInternalError);
        AppUpdateInfo info;
        info.availableVersionCode = *published;
        // Only a higher build counts as an update: with 161 installed, 162 is available and 161 is
        // not.
        info.availability = *published > installed ? UpdateAvailability::UpdateAvailable
                                                   : UpdateAvailability::UpdateNotAvailable;
        op.Complete(AppUpdateErrorCode::NoError, info);
    });
    return op;
}

StoreOperation<NoResult, AppUpdateErrorCode> AppUpdateManager::StartUpdate(const AppUpdateInfo& info,
                                                                           const AppUpdateOptions& options) {
    StoreOperation<NoResult, AppUpdateErrorCode> op;
    // A default AppUpdateInfo has Unknown availability and is refused here, so a successful
    // GetAppUpdateInfo has to come first.
    if (info.availability != UpdateAvailability::UpdateAvailable || !options.immediate) {
        op.Complete(AppUpdateErrorCode::ErrorUpdateNotAllowed);
        return op;
    }
    {
        std::lock_guard lock(S().mutex);
        ++S().updateScreens;
    }
    std::string message = "A new version of Tallowen (build " + std::to_string(info.availableVersionCode) +
                          ") is ready.\nUpdate now to keep playing the latest duels.";
    // The operation stays open until a button is pressed: cancelling ends it with
    // ErrorUserCanceled, updating with NoError. Nothing is installed here.
    SystemDialog::Open("UpdateScreen", "Update available", message,
                       {{"Cancel", "Not now", [op] { op.Complete(AppUpdateErrorCode::ErrorUserCanceled); }},
                        {"Update", "Update", [op] { op.Complete(AppUpdateErrorCode::NoError, NoResult{}); }}},
                       true);
    return op;
}

int AppUpdateManager::updateScreensShown() {
    std::lock_guard lock(S().mutex);
    return S().updateScreens;
}
void AppUpdateManager::ResetForTests() {
    std::lock_guard lock(S().mutex);
    // Clearing the source brings back the lookup through the services server.
    S().source = nullptr;
    S().updateScreens = 0;
}

}  // namespace platform
