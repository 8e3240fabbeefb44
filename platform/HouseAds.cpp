/*
 * Runs the start, loading, showing and reporting of house adverts as a small state machine on the
 * main thread, with slow supply calls handed to one worker thread. Init must complete before Load
 * asks the supply for an advert; a fill makes the unit Ready, Show moves it to Showing, and
 * AdvertClosed returns it to NotLoaded. Supply results and notifications travel back through the
 * main-thread queue, tagged with the state's generation so that those queued before a reset are
 * dropped. The state in S() belongs to the main thread, while the impression listeners have their
 * own mutex because the worker reads them.
 */
#include "platform/HouseAds.h"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/MainThreadQueue.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "platform/HouseAdsScreen.h"

namespace platform {

namespace {

// The SDK's own thread: one queue of jobs, run in order. It starts with the first job and is joined
// when the process ends.
class Worker {
public:
    void Post(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        // The thread is created under the mutex, so two first calls can't both start one.
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        jobs_.push_back(std::move(job));
        wake_.notify_one();
    }
    // Waits until the queue is empty and no job is running, and answers false if the time runs out
    // first. With nothing ever posted it answers true at once.
    bool WaitIdle(double seconds) {
        std::unique_lock lock(mutex_);
        return idle_.wait_for(lock, std::chrono::duration<double>(seconds),
                              [this] { return jobs_.empty() && !busy_; });
    }
    bool OnWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }
    ~Worker() {
        {
            // The inner scope gives the mutex back before the join. Run needs it to wake and
            // finish, so joining with it held would hang.
            std::lock_guard lock(mutex_);
            stop_ = true;
            wake_.notify_one();
        }
        if (thread_.joinable()) thread_.join();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            // A stop alone doesn't end the loop: jobs still queued are run first, and the thread
            // leaves only once the queue is empty.
            if (jobs_.empty()) return;  // stopping with nothing left
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            // The running job has already left jobs_, so busy_ is what keeps WaitIdle from
            // reporting idle while that job is still at work.
            busy_ = true;
            // The job runs without the mutex, so other threads can post meanwhile and a job can
            // post another one without locking twice.
            lock.unlock();
            job();
            lock.lock();
            busy_ = false;
            if (jobs_.empty()) idle_.notify_all();
        }
    }
    // Guards jobs_, busy_ and stop_. wake_ tells the worker about a job or the stop; idle_ tells
    // WaitIdle that the last job has ended.
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false, stop_ = false;
    std::thread thread_;
};

Worker& TheWorker() {
    static Worker w;
    return w;
}

// Set through SetSettleEachCall; atomic, so it can be read without a lock.
std::atomic<bool> g_settle{false};

// On a virtual clock the SDK's thread must not race the frames: each hand-over waits for it.
void Settle() {
    if (g_settle) TheWorker().WaitIdle(5);
}

// What is kept for one advert kind. Closing or using up an advert changes only the state and
// leaves creative and info as they were, so those two describe a usable advert only while the
// state is Ready or Showing.
struct Unit {
    AdFillState state = AdFillState::NotLoaded;
    AdCreative creative;
    AdInfo info;
    AdError lastError;
};

// Keeps the SDK's world objects; when the world is cleared the SDK forgets everything with it.
class HouseAdsRuntime : public engine::Component {
public:
    void OnDestroy() override;
};

// Everything a reset forgets. It has no lock, so worker jobs must take what they need as captured
// values and leave S() to the main thread.
struct State {
    // Counts resets. Queued callbacks remember the value they were posted under and run only if it
    // is still current.
    uint64_t generation = 1;
    bool started = false, initialized = false;
    std::string appKey;
    bool consent = false;
    std::vector<std::pair<std::string, std::string>> meta;
    std::shared_ptr<AdSupply> supply;
    // Index 0 is the interstitial and 1 the rewarded video, as UnitOf maps them.
    Unit units[2];
    int sessionImpressions = 0;
    HouseAdsEvents events;
    RewardedVideoUnitEvents rewarded;
    InterstitialUnitEvents interstitial;
    BannerUnitEvents banner;
    engine::Ref<engine::GameObject> runtime;
};

// The one instance is reset by assignment in place, so references into it, such as those from
// UnitOf, stay valid but may then show cleared values.
State& S() {
    static State s;
    return s;
}

// Impression listeners are reached from the SDK's thread.
struct ImpressionListeners {
    std::mutex mutex;
    engine::Listeners<ImpressionData> listeners;
};
ImpressionListeners& Impressions() {
    static ImpressionListeners l;
    return l;
}

Unit& UnitOf(AdKind kind) {
    return S().units[kind == AdKind::Rewarded ? 1 : 0];
}

// Notifications go through the main-thread queue; one posted before a reset is dropped.
void Notify(std::function<void()> raise) {
    // Read now, at posting time, and compared when the queue runs. A notification posted under
    // generation 1 is skipped if a reset has made it 2 by then.
    uint64_t generation = S().generation;
    engine::MainThreadQueue::Post([generation, raise = std::move(raise)] {
        if (S().generation == generation) raise();
    });
}

// Runs `job` on the SDK's thread and `done` with its result back on the main thread, unless the SDK
// was reset meanwhile.
template <class R>
void OnSdkThread(std::function<R()> job, std::function<void(R)> done) {
    uint64_t generation = S().generation;
    TheWorker().Post([generation, job = std::move(job), done = std::move(done)] {
        // The job itself has no generation check: after a reset a queued load or start still runs,
        // and only its result is thrown away.
        R result = job();
        engine::MainThreadQueue::Post([generation, done, result = std::move(result)] {
            if (S().generation == generation) done(result);
        });
    });
    // Waits for the job only. The result is by then in the main-thread queue, so `done` has still
    // not run when this function returns.
    Settle();
}

void ForgetState() {
    State& s = S();
    // Assigning State{} puts the generation back to 1, so the next number is saved first and
    // restored after. Without that, callbacks posted under generation 1 would match again after
    // the reset.
    uint64_t next = s.generation + 1;
    s = State{};
    s.generation = next;
    auto& l = Impressions();
    // The listeners live outside State and may be in use by the worker, so they are cleared
    // separately and under their own lock.
    std::lock_guard lock(l.mutex);
    l.listeners.RemoveAllListeners();
}

// Creates the object whose destruction tells the SDK that the world is being cleared. It must
// outlive scene loads, otherwise changing scene would wipe consent, supply and loaded adverts.
void EnsureRuntime() {
    if (S().runtime) return;
    engine::GameObject* go = engine::GameObject::Create("HouseAds");
    engine::DontDestroyOnLoad(go);
    go->AddComponent<HouseAdsRuntime>();
    S().runtime = go;
}

void HouseAdsRuntime::OnDestroy() {
    // Acts only for the object the state still points to. Reset clears that reference before
    // destroying the object, so its destruction doesn't forget the state a second time.
    if (S().runtime == gameObject()) {
        S().runtime.reset();
        // The world is going and its screens with it: only the state is forgotten here.
        ForgetState();
    }
}

// Exactly nine characters from 0-9 and a-f. For example "12ab34cd5" passes, while "12AB34CD5"
// fails on the capital A and an empty key fails on its length.
bool ValidAppKey(const std::string& key) {
    if (key.size() != 9) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

const char* UnitName(AdKind kind) {
    return kind == AdKind::Rewarded ? "rewarded_video" : "interstitial";
}

}  // namespace

const char* NameOf(AdFillState state) {
    switch (state) {
        case AdFillState::NotLoaded:
            return "not loaded";
        case AdFillState::Loading:
            return "loading";
        case AdFillState::Ready:
            return "ready";
        case AdFillState::NoFill:
            return "no fill";
        case AdFillState::LoadError:
            return "load error";
        case AdFillState::Showing:
            return "showing";
    }
    return "not loaded";
}

std::string AdInfo::ToString() const {
    return fmt::format("AdInfo{{adUnit={}, adNetwork={}, instanceName={}, auctionId={}, revenue={}}}", adUnit,
                       adNetwork, instanceName, auctionId, engine::TextOf(revenue));
}

std::string AdError::ToString() const {
    return fmt::format("AdError{{code={}, description={}}}", code, description);
}

std::string Placement::ToString() const {
    return fmt::format("Placement{{name={}, reward={}, amount={}}}", name, rewardName, rewardAmount);
}

std::string ImpressionData::ToString() const {
    // Parsing is told not to throw. Malformed text gives a discarded value, which isn't an object
    // and so ends as "ImpressionData{}".
    auto j = nlohmann::ordered_json::parse(allData, nullptr, false);
    if (!j.is_object()) return "ImpressionData{}";
    std::string out = "ImpressionData{";
    bool first = true;
    for (auto& [k, v] : j.items()) {
        if (!first) out += ", ";
        first = false;
        out += k;
        out += "=";
        // Strings are written without quotes and other values as JSON, so
        // {"adUnit":"interstitial","revenue":0.5} becomes ImpressionData{adUnit=interstitial,
        // revenue=0.5}.
        out += v.is_string() ? v.get<std::string>() : v.dump();
    }
    return out + "}";
}

HouseAdsEvents& HouseAds::events() {
    return S().events;
}
RewardedVideoUnitEvents& HouseAds::rewardedVideoEvents() {
    return S().rewarded;
}
InterstitialUnitEvents& HouseAds::interstitialEvents() {
    return S().interstitial;
}
BannerUnitEvents& HouseAds::bannerEvents() {
    return S().banner;
}

int HouseAds::AddImpressionDataReadyListener(std::function<void(ImpressionData)> listener) {
    auto& l = Impressions();
    // The worker takes this same lock when it reads the list for an impression.
    std::lock_guard lock(l.mutex);
    return l.listeners.AddListener(std::move(listener));
}

void HouseAds::RemoveImpressionDataReadyListener(int id) {
    auto& l = Impressions();
    std::lock_guard lock(l.mutex);
    l.listeners.RemoveListener(id);
}

void HouseAds::SetConsent(bool consent) {
    // Consent is often given before Init, and the runtime object must exist by then for a cleared
    // world to clear this value too.
    EnsureRuntime();
    S().consent = consent;
}
bool HouseAds::consent() {
    return S().consent;
}

void HouseAds::SetMetaData(const std::string& key, const std::string& value) {
    EnsureRuntime();
    // A linear search keeps the entries in the order in which their keys were first set.
    for (auto& [k, v] : S().meta)
        if (k == key) {
            v = value;
            return;
        }
    S().meta.emplace_back(key, value);
}

std::vector<std::pair<std::string, std::string>> HouseAds::metaData() {
    return S().meta;
}

void HouseAds::SetSupply(std::shared_ptr<AdSupply> supply) {
    EnsureRuntime();
    // Work already queued holds its own shared pointer to the earlier supply, so a change here
    // affects later calls only.
    S().supply = std::move(supply);
}

std::shared_ptr<AdSupply> HouseAds::supply() {
    // The default is created on first request and then kept, so later calls share one supply.
    if (!S().supply) S().supply = std::make_shared<InProcessAdSupply>();
    return S().supply;
}

void HouseAds::Init(const std::string& appKey) {
    State& s = S();
    if (s.started) {
        engine::Debug::LogWarning("HouseAds: Init called again; the SDK is already started");
        return;
    }
    if (!ValidAppKey(appKey)) {
        engine::Debug::LogError(
            "HouseAds: Init refused, the application key must be 9 lowercase hexadecimal characters");
        return;
    }
    EnsureRuntime();
    // Set before the handshake is queued, so a second Init during the start is refused as well.
    s.started = true;
    s.appKey = appKey;
    // Fetched here because supply() reads and may fill the main-thread state; the job then uses
    // only its captured pointer.
    auto supplier = supply();
    OnSdkThread<std::string>(
        [supplier, appKey]() -> std::string {
            std::string why;
            if (supplier->Start(appKey, &why)) return {};
            // An empty string means success to the callback below, so a refusal that gives no
            // reason needs a text of its own.
            return why.empty() ? std::string("the advert supply refused the start") : why;
        },
        [](std::string failure) {
            if (!failure.empty()) {
                engine::Debug::LogError("HouseAds: start failed: " + failure);
                // Clearing the flag lets the game call Init again after a failed start.
                S().started = false;
                return;
            }
            S().initialized = true;
            S().events.onSdkInitializationCompletedEvent.Invoke();
        });
}

bool HouseAds::isStarted() {
    return S().started;
}
bool HouseAds::isInitialized() {
    return S().initialized;
}

namespace {

// 128 random bits as hexadecimal: impression ids must not repeat across launches.
std::string NewAuctionId() {
    // The generator has no lock. Its caller runs in the load callback, which is on the main
    // thread.
    static std::mt19937_64 random{std::random_device{}()};
    // Each 64-bit half is padded with zeros to 16 digits, so an id always has 32 characters.
    return fmt::format("{:016x}{:016x}", random(), random());
}

AdInfo InfoFor(AdKind kind, const AdCreative& c) {
    AdInfo info;
    info.adUnit = UnitName(kind);
    info.adNetwork = "house";
    info.instanceName = c.id;
    info.auctionId = NewAuctionId();
    info.revenue = c.revenue;
    return info;
}

// Used when a load is refused before it reaches the supply. The interstitial events carry the
// error; the rewarded ones only say that no advert is available, so there the reason stays in the
// unit's lastError.
void RaiseLoadFailed(AdKind kind, const AdError& error) {
    if (kind == AdKind::Interstitial) {
        Notify([error] {
            S().events.onInterstitialAdLoadFailedEvent.Invoke(error);
            S().interstitial.onAdLoadFailedEvent.Invoke(error);
        });
    } else {
        Notify([] {
            S().events.onRewardedVideoAvailabilityChangedEvent.Invoke(false);
            S().rewarded.onAdUnavailableEvent.Invoke();
        });
    }
}

void Load(AdKind kind) {
    Unit& u = UnitOf(kind);
    // The unit's state is left alone here, so the same load can be asked for again once the start
    // has completed.
    if (!S().initialized) {
        AdError e{AdErrorCode::NotStarted, "the SDK has not started"};
        u.lastError = e;
        RaiseLoadFailed(kind, e);
        return;
    }
    // These three states ignore the call without any notification. NoFill and LoadError are not
    // among them, so a failed load can simply be repeated.
    if (u.state == AdFillState::Loading || u.state == AdFillState::Ready || u.state == AdFillState::Showing)
        return;  // one advert of a kind at a time
    // Set before the job is queued, so a second call made while this one waits is ignored.
    u.state = AdFillState::Loading;
    auto supplier = HouseAds::supply();
    OnSdkThread<AdLoadResult>([supplier, kind] { return supplier->Load(kind); },
                              [kind](AdLoadResult r) {
                                  Unit& unit = UnitOf(kind);
                                  // A result counts only while the unit is still waiting for one;
                                  // otherwise it would overwrite a later state.
                                  if (unit.state != AdFillState::Loading) return;
                                  if (r.status == AdLoadResult::Status::Filled) {
                                      unit.state = AdFillState::Ready;
                                      unit.creative = r.creative;
                                      // The auction id is made once per fill, so the ready,
                                      // opened, clicked and closed notifications and the
                                      // impression report of one advert carry the same id.
                                      unit.info = InfoFor(kind, r.creative);
                                      AdInfo info = unit.info;
                                      if (kind == AdKind::Interstitial) {
                                          S().events.onInterstitialAdReadyEvent.Invoke();
                                          S().interstitial.onAdReadyEvent.Invoke(info);
                                      } else {
                                          S().events.onRewardedVideoAvailabilityChangedEvent.Invoke(true);
                                          S().rewarded.onAdAvailableEvent.Invoke(info);
                                      }
                                      return;
                                  }
                                  unit.state = r.status == AdLoadResult::Status::NoFill
                                                   ? AdFillState::NoFill
                                                   : AdFillState::LoadError;
                                  unit.lastError = {r.errorCode, r.errorDescription};
                                  AdError e = unit.lastError;
                                  // Already on the main thread: raised in this turn, like the fill.
                                  if (kind == AdKind::Interstitial) {
                                      S().events.onInterstitialAdLoadFailedEvent.Invoke(e);
                                      S().interstitial.onAdLoadFailedEvent.Invoke(e);
                                  } else {
                                      S().events.onRewardedVideoAvailabilityChangedEvent.Invoke(false);
                                      S().rewarded.onAdUnavailableEvent.Invoke();
                                  }
                              });
}

// Nothing is changed here: the caller decides whether the advert is used up. The arguments are
// captured by value because the unit may hold another advert by the time the queue runs.
void RaiseShowFailed(AdKind kind, const AdError& e, const AdInfo& info) {
    Notify([kind, e, info] {
        if (kind == AdKind::Interstitial) {
            S().events.onInterstitialAdShowFailedEvent.Invoke(e);
            S().interstitial.onAdShowFailedEvent.Invoke(e, info);
        } else {
            S().events.onRewardedVideoAdShowFailedEvent.Invoke(e);
            S().rewarded.onAdShowFailedEvent.Invoke(e, info);
        }
    });
}

Placement PlacementOf(const Unit& u, const std::string& name) {
    return {name, u.creative.rewardName, u.creative.rewardAmount};
}

// The placement name given to Show, indexed like State::units. The screen later reports clicks and
// rewards by kind alone, so the name is looked up here.
std::string shownPlacement[2];

// Builds the impression record and hands it to the listeners and the supply, on the SDK's thread.
void ReportImpression(AdKind kind, const Unit& u, const std::string& placement) {
    // Counts shown adverts of both kinds together. The first after a reset is 1, and a rewarded
    // video after one interstitial is 2.
    int session = ++S().sessionImpressions;
    nlohmann::ordered_json j;
    j["impressionId"] = u.info.auctionId;
    j["adUnit"] = u.info.adUnit;
    j["adNetwork"] = u.info.adNetwork;
    j["instanceName"] = u.info.instanceName;
    j["placement"] = placement;
    j["revenue"] = u.creative.revenue;
    j["precision"] = "house";
    j["sessionImpressions"] = session;
    // The record is finished on the main thread, so the job needs nothing from the unit, which may
    // change before the job runs.
    ImpressionData data{j.dump()};
    AdImpression report{kind, u.info.auctionId, u.creative.id, placement, u.creative.revenue};
    auto supplier = HouseAds::supply();
    // There is no generation check: a report queued before a reset still goes to the supply it was
    // queued with. The listeners are read when the job runs, so a reset that came first leaves
    // none to call.
    TheWorker().Post([data, report, supplier] {
        supplier->ReportImpression(report);
        engine::Listeners<ImpressionData> snapshot;
        {
            auto& l = Impressions();
            std::lock_guard lock(l.mutex);
            snapshot = l.listeners;
        }
        // Called after the lock is released, so a listener that adds or removes listeners doesn't
        // lock the mutex a second time.
        snapshot.Invoke(data);
    });
    Settle();
}

void Show(AdKind kind, const std::string& placement) {
    Unit& u = UnitOf(kind);
    // Checked before the unit's own state and for either kind, so only one advert is on screen at
    // a time. The refused advert isn't used up and stays Ready.
    if (HouseAdsScreen::current()) {
        RaiseShowFailed(kind, {AdErrorCode::AdvertOnScreen, "another advert is on screen"}, u.info);
        return;
    }
    if (u.state != AdFillState::Ready) {
        RaiseShowFailed(kind, {AdErrorCode::NoAdvertLoaded, "no advert is loaded"}, AdInfo{});
        return;
    }
    AdInfo info = u.info;
    if (u.creative.failsToShow) {
        u.state = AdFillState::NotLoaded;  // used up
        RaiseShowFailed(kind, {AdErrorCode::ShowFailed, "the advert could not be shown"}, info);
        // A rewarded advert that fails has also stopped being available, so that change is
        // announced after the failure. Interstitials have no such notification.
        if (kind == AdKind::Rewarded)
            Notify([] {
                S().events.onRewardedVideoAvailabilityChangedEvent.Invoke(false);
                S().rewarded.onAdUnavailableEvent.Invoke();
            });
        return;
    }
    // The unit stays in this state until AdvertClosed, which keeps Load from replacing the
    // creative that clicks and rewards still refer to.
    u.state = AdFillState::Showing;
    shownPlacement[kind == AdKind::Rewarded] = placement;
    EnsureRuntime();
    HouseAdsScreen::Open(kind, u.creative);
    if (kind == AdKind::Interstitial) {
        // Opened comes before show-succeeded, and at each step the general event comes before the
        // per-unit one. Listeners may rely on this order.
        Notify([info] {
            S().events.onInterstitialAdOpenedEvent.Invoke();
            S().interstitial.onAdOpenedEvent.Invoke(info);
            S().events.onInterstitialAdShowSucceededEvent.Invoke();
            S().interstitial.onAdShowSucceededEvent.Invoke(info);
        });
    } else {
        Notify([info] {
            S().events.onRewardedVideoAdOpenedEvent.Invoke();
            S().rewarded.onAdOpenedEvent.Invoke(info);
            S().events.onRewardedVideoAdStartedEvent.Invoke();
            // The advert now on screen no longer counts as available, so availability goes false
            // at opening and not at closing.
            S().events.onRewardedVideoAvailabilityChangedEvent.Invoke(false);
            S().rewarded.onAdUnavailableEvent.Invoke();
        });
    }
    ReportImpression(kind, u, placement);
}

}  // namespace

void HouseAds::LoadInterstitial() {
    Load(AdKind::Interstitial);
}
bool HouseAds::IsInterstitialReady() {
    return S().initialized && UnitOf(AdKind::Interstitial).state == AdFillState::Ready;
}
void HouseAds::ShowInterstitial(const std::string& placement) {
    Show(AdKind::Interstitial, placement);
}
void HouseAds::LoadRewardedVideo() {
    Load(AdKind::Rewarded);
}
bool HouseAds::IsRewardedVideoAvailable() {
    return S().initialized && UnitOf(AdKind::Rewarded).state == AdFillState::Ready;
}
void HouseAds::ShowRewardedVideo(const std::string& placement) {
    Show(AdKind::Rewarded, placement);
}

AdFillState HouseAds::fillState(AdKind kind) {
    return UnitOf(kind).state;
}

std::string HouseAds::MaskedAppKey() {
    const std::string& k = S().appKey;
    // A key of three characters or fewer is hidden completely, since its tail would be the whole
    // key. A full key such as "12ab34cd5" gives "******cd5".
    if (k.size() <= 3) return std::string(k.size(), '*');
    return std::string(k.size() - 3, '*') + k.substr(k.size() - 3);
}

void HouseAds::LaunchTestSuite() {
    EnsureRuntime();
    engine::Debug::Log("HouseAds: test suite opened");
    HouseAdsTestSuite::Open();
}

void HouseAds::SetSettleEachCall(bool settle) {
    g_settle = settle;
}

bool HouseAds::WaitIdle(double seconds) {
    return TheWorker().WaitIdle(seconds);
}

void HouseAds::Reset() {
    // The reference is copied first because ForgetState clears the one in the state, and the
    // object still has to be destroyed below.
    engine::Ref<engine::GameObject> runtime = S().runtime;
    ForgetState();
    HouseAdsScreen::CloseAll();
    if (runtime) engine::Object::Destroy(runtime.get());
}

void HouseAds::AdvertClicked(AdKind kind) {
    Unit& u = UnitOf(kind);
    AdInfo info = u.info;
    if (kind == AdKind::Interstitial) {
        Notify([info] {
            S().events.onInterstitialAdClickedEvent.Invoke();
            S().interstitial.onAdClickedEvent.Invoke(info);
        });
    } else {
        // The reward details come from the creative still held by the unit, and the name from the
        // last rewarded Show.
        Placement p = PlacementOf(u, shownPlacement[1]);
        Notify([p, info] {
            S().events.onRewardedVideoAdClickedEvent.Invoke(p);
            S().rewarded.onAdClickedEvent.Invoke(p, info);
        });
    }
}

void HouseAds::AdvertWatchedToEnd(AdKind kind) {
    // Only rewarded videos pay out for being watched; for an interstitial this call does nothing.
    if (kind != AdKind::Rewarded) return;
    Unit& u = UnitOf(kind);
    AdInfo info = u.info;
    Placement p = PlacementOf(u, shownPlacement[1]);
    Notify([p, info] {
        // Ended is raised before the reward. The unit's state doesn't change here: it stays
        // Showing until AdvertClosed.
        S().events.onRewardedVideoAdEndedEvent.Invoke();
        S().events.onRewardedVideoAdRewardedEvent.Invoke(p);
        S().rewarded.onAdRewardedEvent.Invoke(p, info);
    });
}

void HouseAds::AdvertClosed(AdKind kind) {
    Unit& u = UnitOf(kind);
    AdInfo info = u.info;
    // Changed at once and not in the notification, so a closed handler that loads the next advert
    // finds the unit free. The info was copied above because that load may replace it.
    u.state = AdFillState::NotLoaded;
    if (kind == AdKind::Interstitial) {
        Notify([info] {
            S().events.onInterstitialAdClosedEvent.Invoke();
            S().interstitial.onAdClosedEvent.Invoke(info);
        });
    } else {
        Notify([info] {
            S().events.onRewardedVideoAdClosedEvent.Invoke();
            S().rewarded.onAdClosedEvent.Invoke(info);
        });
    }
}

}  // namespace platform
