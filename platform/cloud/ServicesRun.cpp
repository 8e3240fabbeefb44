#include "platform/cloud/ServicesRun.h"

#include "engine/Application.h"
#include "engine/MainThreadQueue.h"
#include "engine/web/WebFetch.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsUpload.h"
#include "platform/Firebase.h"
#include "platform/cloud/Authentication.h"
#include "platform/cloud/CloudFiles.h"
#include "platform/cloud/CloudServices.h"
#include "platform/cloud/EmbeddedServices.h"
#include "platform/cloud/HttpWorker.h"
#include "platform/cloud/ServicesHandover.h"

namespace platform::cloud {

bool ServicesRun::IsValidAddress(const std::string& a) {
    if (a == "off") return true;
    for (const char* scheme : {"http://", "https://"}) {
        std::string s(scheme);
        if (a.size() > s.size() && a.compare(0, s.size(), s) == 0) return true;
    }
    return false;
}

ServicesRun::ServicesRun(const std::string& address) {
    if (address == "off") return;
    auto ensure = [data = engine::Application::dataFolder(),
                   config = engine::Application::assetsFolder() + "/services/config.json"] {
        return EmbeddedServices::Ensure(data, config);
    };
    std::string url = address.empty() ? ensure() : address;
    if (url.empty()) return;
    CloudServices::SetAddress(url);
    // The boot's first requests (its connectivity probe, the sign-in) find their worker started and
    // its connection open, made while the boot scene is built.
    engine::WebFetch::Preconnect(CloudServices::Address());
    HttpWorker::Shared().Preconnect(CloudServices::Address());
    // Another game's server on the shared port goes when that game quits: this game then takes its
    // place. Never for services given by address.
    if (address.empty() && !EmbeddedServices::Running() && url == EmbeddedServices::SharedAddress())
        ServicesHandover::Allow(url, ensure);
    AnalyticsUpload::Options o;
    o.address = CloudServices::Address();
    // The stand-in resolves its file at its first event; until then it is this one.
    o.eventFile =
        Analytics::EventFile().empty() ? DataFile("analytics-events.jsonl") : Analytics::EventFile();
    o.stateFile = DataFile("analytics-upload.json");
    o.token = [] { return Authentication::Instance().SessionToken(); };
    upload_ = std::make_shared<AnalyticsUpload>(o);
    upload_->Start();
    Analytics::SetWrittenListener([upload = upload_] { upload->Nudge(); });
    movedListener_ =
        CloudServices::AddServicesChangedListener([upload = upload_.get()](const std::string& now) {
            upload->SetAddress(now);
            Messaging::FollowServices();
        });
}

namespace {
// Answers already handed to the main thread finish their chains, so none stays suspended (and
// leaked) because the game quit between an answer and the next frame.
void FinishHandedOver() {
    if (!engine::MainThreadQueue::IsMainThread()) return;
    for (int i = 0; i < 4 && engine::MainThreadQueue::pendingCount() > 0; ++i)
        engine::MainThreadQueue::RunPending();
}
}  // namespace

void ServicesRun::BeginStop() {
    if (stopping_) return;
    stopping_ = true;
    ServicesHandover::Forbid();
    CloudServices::RemoveServicesChangedListener(movedListener_);
    Analytics::SetWrittenListener(nullptr);
    if (upload_) upload_->RequestStop();  // the last round (a late listener call only nudges)
    // Before the embedded server it may be talking to goes; its thread ends while the round runs.
    Messaging::Disconnect();
}

ServicesRun::~ServicesRun() {
    BeginStop();
    if (upload_) upload_->Stop();  // waits for that round
    upload_.reset();
    FinishHandedOver();
    CloudServices::Shutdown();  // requests still queued fail: their chains end with that error
    FinishHandedOver();
    // A token request that ended meanwhile may have opened the channel again; with no address left
    // none opens after this one.
    Messaging::Disconnect();
    EmbeddedServices::Stop();
}

}  // namespace platform::cloud
