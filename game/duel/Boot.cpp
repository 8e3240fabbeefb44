/*
 * Carries the start-up from the connectivity check to the screen transition, partly as callbacks
 * and partly as the coroutine StartUpChain. BeginBoot leads to InitializeFirebase, whose event or
 * time limit starts the chain; consent and notification answers then lead on to AllReady. Restart
 * raises attempt_, and callbacks that captured the older number return without acting. The step
 * times share one running mark, so the steps have to be recorded in the order they happen.
 */
#include "game/duel/Boot.h"

#include <exception>

#include "engine/MainThreadQueue.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/duel/VersionManager.h"
#include "game/framework/EventsManager.h"
#include "game/framework/LoadingBarManager.h"
#include "game/framework/PopupManager.h"
#include "game/framework/SaveHelper.h"
#include "game/framework/Utils.h"
#include "game/services/AdsManager.h"
#include "game/services/ConnectivityChecker.h"
#include "game/services/FirebaseManager.h"
#include "game/services/NuvelServicesManager.h"
#include "platform/cloud/CloudServices.h"

namespace tallowen {

namespace {
// Without a loading bar in the scene the boot goes on, just unseen.
void Progress(float progress, const std::string& text) {
    if (LoadingBarManager* bar = LoadingBarManager::Instance()) bar->UpdateProgress(progress, text);
}

}  // namespace

std::string Boot::StoreListingAddress() {
    return Format("{0}{1}?id={2}", storeHost, kStorePath, kApplicationId);
}

// Subscribes before the boot begins, so the event cannot come before its listener is there.
void Boot::Start() {
    EventsManager::SubscribeEventListener(TriggerEventType::FIREBASE_INITIALIZED,
                                          EventCallback(this, &Boot::onFirebaseInitialized));
    BeginBoot();
}

void Boot::OnDestroy() {
    EventsManager::UnsubscribeEventListener(TriggerEventType::FIREBASE_INITIALIZED,
                                            EventCallback(this, &Boot::onFirebaseInitialized));
}

void Boot::BeginBoot() {
    if (PopupManager* popups = PopupManager::Instance()) popups->ResetCanvas();
    Ref<Boot> self(this);
    // Copied now, so the callbacks below can tell whether Restart has run since.
    int attempt = attempt_;
    ConnectivityChecker* checker = ConnectivityChecker::Instance();
    checker->PerformConnectivityCheck([self, attempt](bool online) {
        if (!self || self->attempt_ != attempt) return;
        if (online) {
            self->InitializeFirebase();
        } else {
            // Offline, the boot stays here until the checker runs this action. The test is made
            // again because the component may have gone or a new attempt begun by then.
            ConnectivityChecker::Instance()->AddPendingAction([self, attempt] {
                if (self && self->attempt_ == attempt) self->InitializeFirebase();
            });
        }
    });
}

void Boot::InitializeFirebase() {
    // Both clocks start only here, so time spent waiting for a connection counts in no step and
    // not in the total.
    BootStartTime = IntermediateTimeValues = Time::timeAsDouble();
    Progress(0, "Starting Systems");
    // Set before the start is posted: onFirebaseInitialized ignores the event while this is false.
    waitingForAnalytics_ = true;
    engine::MainThreadQueue::Post([] {
        if (FirebaseManager* firebase = FirebaseManager::Instance()) firebase->InitializeFirebase();
    });
    // Analytics that never reports ready must not hold the game: after the wait the boot goes on.
    Ref<Boot> self(this);
    int attempt = attempt_;
    StartCoroutine(Utils::CallAfterSometime(
        [self, attempt] {
            // An old timer must not cut a newer wait short. If attempt 0 fails at 3 s and is
            // retried, its timer still fires at 10 s, when attempt 1 may be waiting with the flag
            // set again; only the number tells them apart.
            if (!self || self->attempt_ != attempt || !self->waitingForAnalytics_) return;
            Debug::LogWarning(Format("Boot: analytics did not report ready within {0} s; going on without it",
                                     self->analyticsWaitSeconds));
            self->onFirebaseInitialized();
        },
        analyticsWaitSeconds));
}

void Boot::onFirebaseInitialized() {
    // Heard once per attempt: a readiness that comes after the wait gave up, or again later, is not
    // a second start.
    if (!waitingForAnalytics_) return;
    // Cleared first, so whichever of the event and the timer comes second stops at the test above.
    waitingForAnalytics_ = false;
    RecordAndResetIntermediateTime("firebase");
    Ref<Boot> self(this);
    // The chain starts a frame later, outside the event's dispatch, and the component may be
    // destroyed in between.
    StartCoroutine(Utils::CallNextFrame([self] {
        if (self) self->RunAllInits();
    }));
}

void Boot::RunAllInits() {
    StartUpChain();
}

void Boot::RecordAndResetIntermediateTime(const std::string& eventName) {
    double now = Time::timeAsDouble();
    initializationTimes.Set(eventName, now - IntermediateTimeValues);
    IntermediateTimeValues = now;
}

Task<> Boot::StartUpChain() {
    Ref<Boot> self(this);
    const int attempt = attempt_;
    // To be asked after each co_await, before any member is touched: the component may have been
    // destroyed while the coroutine was suspended. The null test comes first because attempt_ is
    // read through self.
    auto stale = [self, attempt] { return !self || self->attempt_ != attempt; };
    std::string failure;
    try {
        Debug::Log("Running initial checks for " + Application::version());
        NuvelServicesManager* services = NuvelServicesManager::Instance();
        if (!services) throw std::runtime_error("no services manager in the scene");
        Progress(0.1f, "Sign In");
        co_await services->InitializeNuvelServices();
        if (stale()) co_return;
        RecordAndResetIntermediateTime("nuvelservices");
        Progress(0.25f, "Fetch Configs");
        // Looked up again, since the manager may have gone during the sign-in.
        services = NuvelServicesManager::Instance();
        if (!services) throw std::runtime_error("the services manager is gone");
        co_await services->InitRemoteConfig();
        if (stale()) co_return;
        RecordAndResetIntermediateTime("nuvelremoteconfig");
        Progress(0.5f, "Check Updates");
        int32_t latest = NuvelServicesManager::Instance()->INT_LATEST_VERSION_NUMBER;
        // Only an older build stops: with 42 as the latest, 41 gets the gate and 42 goes on.
        // Returning here leaves saves, consent and notifications untouched.
        if (static_cast<int32_t>(VersionManager::currentVersionNumber) < latest) {
            ShowUpdateGate(latest);
            co_return;
        }
        Progress(0.6f, "Init Save");
        // Has to come before the notification step, which writes a save key.
        SaveHelper::Init(Application::version());
        RecordAndResetIntermediateTime("savemanager");
        Progress(0.75f, "Check Consent");
        // From here callbacks carry the boot, and the coroutine may finish before they run.
        CheckUserConsent([self, attempt] {
            if (!self || self->attempt_ != attempt) return;
            self->RecordAndResetIntermediateTime("consentcheck");
            Progress(0.75f, "Check Notifications");
            self->CheckForNotifications([self, attempt] {
                if (self && self->attempt_ == attempt) self->AllReady();
            });
        });
    } catch (const std::exception& e) {
        Debug::LogException(std::current_exception(), "Boot: the start-up stopped: ");
        // Copied, because the exception does not outlive the catch block.
        failure = e.what();
    }
    // A failure of an abandoned attempt is logged but shows no message over the newer one.
    if (!failure.empty() && !stale()) self->ShowFailure(failure);
}

void Boot::ShowUpdateGate(int32_t latest) {
    Progress(0.5f, "New Update Is Available");
    if (!updatePopupTemplate) {
        Debug::LogError("Boot: no update popup template");
        return;
    }
    GameObject* popup = Instantiate(updatePopupTemplate, transform());
    popup->SetActive(true);
    popup->transform()->SetLocalScale(Vector3{0, 0, 0});
    if (auto* kit = popup->GetComponent<engine::Popup>()) kit->Open();
    if (FirebaseManager* fm = FirebaseManager::Instance())
        fm->SendEvent_ShowUpdateAvailable(std::to_string(latest));
    Transform* ok = popup->transform()->Find("OkButton");
    if (auto* button = ok ? ok->gameObject()->GetComponent<engine::Button>() : nullptr) {
        // Captures nothing, so it does not depend on this component. The address is built at the
        // press, and the popup stays open afterwards.
        button->onClick.AddListener([] {
            std::string url = StoreListingAddress();
            Debug::Log("Boot: Opening the store page " + url);
            Application::OpenURL(url);
        });
    } else {
        Debug::LogError("Boot: the update popup has no OkButton");
    }
}

void Boot::ShowFailure(const std::string& why) {
    (void)why;  // logged with the exception; the player gets the short message
    // One message at a time; Restart clears failure_ so that a later failure can show again.
    if (failure_) return;
    if (!failedPopupTemplate) return;
    GameObject* popup = Instantiate(failedPopupTemplate, transform());
    popup->SetActive(true);
    popup->transform()->SetLocalScale(Vector3{0, 0, 0});
    failure_ = popup;
    if (auto* kit = popup->GetComponent<engine::Popup>()) kit->Open();
    Transform* retry = popup->transform()->Find("RetryButton");
    if (auto* button = retry ? retry->gameObject()->GetComponent<engine::Button>() : nullptr) {
        Ref<Boot> self(this);
        button->onClick.AddListener([self] {
            if (self) self->Restart();
        });
    }
}

void Boot::Restart() {
    Debug::Log("Boot: Retrying the start-up");
    // Raised before anything else is reset, which makes the callbacks still pending from the old
    // attempt stale.
    ++attempt_;
    // A late analytics event is ignored until InitializeFirebase waits again.
    waitingForAnalytics_ = false;
    // Steps of the failed run must not be mixed into the next report.
    initializationTimes = {};
    if (failure_) {
        if (auto* kit = failure_->GetComponent<engine::Popup>()) kit->Close();
        failure_ = nullptr;
    }
    BeginBoot();
}

// Each path ends in endAction, as the boot goes no further without it; the popup's path gets there
// only when the player answers.
void Boot::CheckUserConsent(std::function<void()> endAction) {
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        Debug::LogError("Boot: no ads manager; adverts stay off this run");
        if (endAction) endAction();
        return;
    }
    // The ads SDK serves from the same services the cloud client uses (embedded or --services).
    AdsManager::ConnectSupply(platform::cloud::CloudServices::Address());
    // A choice already made is used without asking again.
    if (ads->GetConsentStatus() != ConsentStatus::NotDetermined) {
        ads->StartWithStoredConsent();
        if (endAction) endAction();
        return;
    }
    PopupManager* popups = PopupManager::Instance();
    if (!popups) {
        ads->StartWithStoredConsent();
        if (endAction) endAction();
        return;
    }
    Ref<AdsManager> adsRef(ads);
    popups->OpenPopup_AdsConsent([adsRef, endAction](bool answer) {
        // The answer is set before Init, so the ads start knowing it. The boot continues even if
        // the ads manager has gone meanwhile.
        if (adsRef) {
            adsRef->SetDataPrivacyConsents(answer);
            adsRef->Init();
        }
        Debug::Log(Format("Set Ads Personalization {0}", answer));
        if (endAction) endAction();
    });
}

void Boot::CheckForNotifications(std::function<void()> endAction) {
    FirebaseManager* fm = FirebaseManager::Instance();
    Ref<Boot> self(this);
    // Shared by the real answer and the case without a manager. Only 1 means yes; any other value
    // is saved as 0. Saving does not need the component, so it happens even if the boot scene has
    // gone.
    auto answered = [self, endAction](int answer) {
        SaveHelper::Set(SaveHelper::KEY_NOTIFICATIONS_ON, answer == 1 ? 1 : 0);
        if (answer == 1)
            if (FirebaseManager* f = FirebaseManager::Instance()) f->EnableNotifications();
        if (self) self->RecordAndResetIntermediateTime("notificationcheck");
        if (endAction) endAction();
    };
    if (!fm) {
        // With nobody to ask, this counts as a refusal, and the boot goes on at once.
        answered(0);
        return;
    }
    fm->AskNotificationPermission("boot", answered);
}

void Boot::AllReady() {
    Progress(1, "All Ready");
    // Measured from BootStartTime rather than summed, and added before the copy below so that it
    // is part of the report.
    initializationTimes.Set("total_times", Time::timeAsDouble() - BootStartTime);
    AnalyticsParameters times;
    for (auto& [key, seconds] : initializationTimes) times.Set(key, seconds);
    if (FirebaseManager* fm = FirebaseManager::Instance()) fm->SendEvent_BootTimes(times);
    Ref<Boot> self(this);
    StartCoroutine(Utils::CallAfterSometime(
        [self] {
            if (self) self->TransitionToGameScene();
        },
        0.2f));
}

void Boot::TransitionToGameScene() {
    if (transition) transition->Play();
}

}  // namespace tallowen
