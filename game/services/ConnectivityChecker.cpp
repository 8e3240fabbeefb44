#include "game/services/ConnectivityChecker.h"

#include "engine/ui/Button.h"
#include "engine/web/WebFetch.h"
#include "game/services/NuvelServicesManager.h"
#include "platform/cloud/CloudServices.h"
#include "platform/cloud/ServicesHandover.h"

namespace tallowen {

namespace {
float RemoteHeartbeat() {
    NuvelServicesManager* services = NuvelServicesManager::Instance();
    return services ? services->FLOAT_HEARTBEAT_FREQUENCY
                    : NuvelServicesManager::Defaults::FLOAT_HEARTBEAT_FREQUENCY;
}
}  // namespace

std::string ConnectivityChecker::ProbeAddress() {
    if (!probeAddress.empty()) return probeAddress;
    const std::string& services = platform::cloud::CloudServices::Address();
    if (services.empty()) return kPublicProbeAddress;
    return services.back() == '/' ? services : services + "/";
}

ConnectivityChecker* ConnectivityChecker::Instance() {
    if (!instance) {
        GameObject* go = GameObject::Create("ConnectivityChecker");
        go->AddComponent<ConnectivityChecker>();  // wakes at once and takes the place
    }
    return instance.get();
}

void ConnectivityChecker::Awake() {
    instance = this;
    heartBeatFn = [self = Ref<ConnectivityChecker>(this)](bool connected) {
        if (self) self->OnConnectionResult(connected);
    };
}

void ConnectivityChecker::PerformConnectivityCheck(std::function<void(bool)> resultAction) {
    StartCoroutine(CheckConnectivity(std::move(resultAction)));
}

void ConnectivityChecker::AddPendingAction(std::function<void()> action) {
    if (action) pendingActions.push_back(std::move(action));
}

Routine ConnectivityChecker::CheckConnectivity(std::function<void(bool)> resultAction) {
    engine::WebFetch::Options options;
    options.totalTimeoutMs = static_cast<long>(probeTimeoutSeconds * 1000);
    options.connectTimeoutMs = options.totalTimeoutMs;
    options.maxBodyBytes = 1u << 20;
    engine::WebFetch request(ProbeAddress(), options);
    // Waited on by the engine's check of the fetch, not by resuming the routine every frame: probes
    // are under way much of the time, the heartbeat's included.
    co_await WaitUntil([&request] { return request.isDone(); });
    bool online = request.result() == engine::WebFetch::Result::Success;
    // The services' root failing may only mean that the game whose services this one shared has quit:
    // when another server takes their place, the game carries on with it, and the player is not told
    // that the internet is gone.
    if (!online && probeAddress.empty() && platform::cloud::ServicesHandover::Allowed()) {
        auto handover = platform::cloud::ServicesHandover::TakeOverAsync();
        co_await WaitUntil([&handover] { return handover.IsDone(); });
        if (handover.Result()) {
            engine::WebFetch again(ProbeAddress(), options);
            co_await WaitUntil([&again] { return again.isDone(); });
            online = again.result() == engine::WebFetch::Result::Success;
        }
    }
    isInternetAvailable = online;
    Debug::Log(Format("ConnectivityChecker: result is {0}", online));
    if (heartBeatFn) heartBeatFn(online);
    if (resultAction) resultAction(online);
    if (online) {
        // An action that throws ends this probe here: the ones behind it wait for the next online probe.
        while (!pendingActions.empty()) {
            auto action = std::move(pendingActions.front());
            pendingActions.pop_front();
            if (action) action();
            co_await EndOfFrame();
        }
    }
    heartBeatFrequency = RemoteHeartbeat();
}

void ConnectivityChecker::Update() {
    if (!heartBeatFn || !(heartBeatFrequency > 0)) return;
    if (heartBeatCounter < heartBeatFrequency) {
        heartBeatCounter += Time::unscaledDeltaTime();
        return;
    }
    heartBeatCounter = 0;
    PerformConnectivityCheck(nullptr);
}

void ConnectivityChecker::OnConnectionResult(bool connected) {
    if (connected) {
        Debug::Log("Game: Is Connected");
        HideNoInternetDialog();
    } else {
        Debug::Log("Game: Is Not Connected");
        ShowNoInternetDialog();
    }
}

void ConnectivityChecker::ShowNoInternetDialog() {
    if (isPopupOpen) return;
    // A copy that is already closing is on its way out: the next offline result gets a fresh one.
    if (!lostConnectivityPopup || lostConnectivityPopup->isClosing()) {
        GameObject* canvas = GameObject::Find("Canvas");
        if (!lostConnectivityDialogTemplate || !canvas) {
            // Nothing to draw it with: the probes and the queue still work, the player only sees
            // whatever waits on them.
            if (!warnedNoDialog_)
                Debug::LogWarning(
                    "ConnectivityChecker: no dialog template or Canvas; offline without a dialog");
            warnedNoDialog_ = true;
            return;
        }
        GameObject* copy = Instantiate(lostConnectivityDialogTemplate, canvas->transform());
        copy->SetActive(true);
        lostConnectivityPopup = copy->GetComponent<engine::Popup>();
        if (!lostConnectivityPopup) {
            Debug::LogError("ConnectivityChecker: the no-internet dialog has no popup");
            Object::Destroy(copy);
            return;
        }
        copy->transform()->SetLocalScale(Vector3{0, 0, 0});
        lostConnectivityPopup->Open();
        Transform* retry = copy->transform()->Find("RetryButton");
        if (auto* button = retry ? retry->gameObject()->GetComponent<engine::Button>() : nullptr) {
            button->onClick.AddListener(
                [] { ConnectivityChecker::Instance()->PerformConnectivityCheck(nullptr); });
        } else {
            Debug::LogError("ConnectivityChecker: the no-internet dialog has no RetryButton");
        }
    } else {
        lostConnectivityPopup->Open();
    }
    isPopupOpen = true;
}

void ConnectivityChecker::HideNoInternetDialog() {
    if (lostConnectivityPopup) lostConnectivityPopup->Close();
    isPopupOpen = false;
}

}  // namespace tallowen
