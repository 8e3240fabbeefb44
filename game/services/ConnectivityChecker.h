#pragma once
// Whether the phone can reach the internet now. A probe is one GET of the probe address, run on a
// worker thread and reported on the main thread; any outcome but a plain success is offline. While
// offline the checker shows its own no-internet dialog (with a retry button), and it probes again at
// the remote heartbeat interval on real time. Callers put off network work with AddPendingAction; the
// queue runs, one action per frame, at the next probe that finds the phone online.
//
// A probe waits at most probeTimeoutSeconds: a page that never answers counts as offline then, so
// nothing that waits on a probe (the boot) is held for good.
#include <deque>
#include <functional>
#include <string>

#include "engine/Prefab.h"
#include "engine/ui/kit/Popup.h"
#include "game/GameCommon.h"

namespace tallowen {

class ConnectivityChecker : public Component {
public:
    bool isInternetAvailable = false;
    float heartBeatFrequency = 30;  // seconds; replaced by the remote value when a probe ends
    float heartBeatCounter = 0;     // real seconds since the last heartbeat probe started
    std::function<void(bool)> heartBeatFn;
    Prefab lostConnectivityDialogTemplate;
    Ref<engine::Popup> lostConnectivityPopup;
    bool isPopupOpen = false;
    std::deque<std::function<void()>> pendingActions;

    // The probe address for every checker of the run: the --probe-url setting. Empty means the
    // services server's root when the game has one, else kPublicProbeAddress.
    static inline std::string probeAddress;
    static constexpr const char* kPublicProbeAddress = "https://www.google.com/";
    static inline float probeTimeoutSeconds = 5;
    static std::string ProbeAddress();

    // The current checker; one is made on an object of its own when none lives.
    static ConnectivityChecker* Instance();

    void PerformConnectivityCheck(std::function<void(bool)> resultAction);
    void AddPendingAction(std::function<void()> action);
    void SetHeartBeanFn(std::function<void(bool)> heartBeat) { heartBeatFn = std::move(heartBeat); }
    void OnConnectionResult(bool connected);
    void ShowNoInternetDialog();
    void HideNoInternetDialog();

    void Awake() override;
    void Update() override;

private:
    Routine CheckConnectivity(std::function<void(bool)> resultAction);
    static inline Ref<ConnectivityChecker> instance;
    bool warnedNoDialog_ = false;
};

}  // namespace tallowen
