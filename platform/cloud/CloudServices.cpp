#include "platform/cloud/CloudServices.h"

#include "platform/assets/Addressables.h"
#include "platform/cloud/Authentication.h"
#include "platform/cloud/CloudErrors.h"
#include "platform/cloud/HttpWorker.h"
#include "platform/cloud/RemoteConfig.h"

namespace platform::cloud {

namespace {
struct State {
    std::string address;
    bool initialized = false;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void CloudServices::SetAddress(std::string baseUrl) {
    while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
    S().address = std::move(baseUrl);
    S().initialized = false;
}

const std::string& CloudServices::Address() {
    return S().address;
}
bool CloudServices::IsInitialized() {
    return S().initialized;
}

engine::Task<> CloudServices::InitializeAsync() {
    const std::string& a = S().address;
    if (a.empty())
        return engine::Task<>::FromException(
            std::make_exception_ptr(ServicesException("cloud services: no services address is set")));
    if (a.rfind("http://", 0) != 0 && a.rfind("https://", 0) != 0)
        return engine::Task<>::FromException(std::make_exception_ptr(
            ServicesException("cloud services: the address must start with http:// or https://")));
    Authentication::Instance().Load();
    S().initialized = true;
    return engine::CompletedTask();
}

void CloudServices::Shutdown() {
    HttpWorker::Shared().Stop();
    assets::Addressables::Shutdown();
    Authentication::Instance().Reset();
    RemoteConfig::Instance().Reset();
    S() = State{};
}

}  // namespace platform::cloud
