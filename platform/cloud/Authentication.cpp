#include "platform/cloud/Authentication.h"

#include <fmt/format.h>

#include <chrono>
#include <mutex>

#include "engine/Debug.h"
#include "platform/cloud/CloudErrors.h"
#include "platform/cloud/CloudFiles.h"
#include "platform/cloud/CloudServices.h"
#include "platform/cloud/HttpWorker.h"

namespace platform::cloud {

namespace {
using json = nlohmann::json;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The copy other threads read (the analytics upload). Everything else is main-thread state.
std::mutex tokenMutex;
std::string sharedToken;
int64_t sharedExpiry = 0;

void Share(const std::string& token, int64_t expiry) {
    std::lock_guard lock(tokenMutex);
    sharedToken = token;
    sharedExpiry = expiry;
}

// A sign-in answer: {playerId, sessionToken, expiresIn, refreshToken}, each checked.
bool ReadSignIn(const std::string& body, std::string& player, std::string& token, int64_t& expiresIn,
                std::string& refresh) {
    json j = json::parse(body, nullptr, false);
    if (!j.is_object()) return false;
    auto text = [&](const char* k, std::string& out) {
        auto it = j.find(k);
        if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().empty() ||
            it->get_ref<const std::string&>().size() > 256)
            return false;
        out = it->get<std::string>();
        return true;
    };
    auto e = j.find("expiresIn");
    if (e == j.end() || !e->is_number_integer() || e->get<int64_t>() < 0 ||
        e->get<int64_t>() > 10LL * 365 * 86400)
        return false;
    expiresIn = e->get<int64_t>();
    return text("playerId", player) && text("sessionToken", token) && text("refreshToken", refresh);
}
}  // namespace

Authentication& Authentication::Instance() {
    static Authentication a;
    return a;
}

std::string Authentication::SessionFile() {
    return DataFile("cloud-session.json");
}

bool Authentication::IsSignedIn() const {
    return !session_.playerId.empty();
}
bool Authentication::IsAuthorized() const {
    return IsSignedIn() && !session_.token.empty() && NowMs() < session_.expiresAtMs;
}
const std::string& Authentication::PlayerId() const {
    return session_.playerId;
}

std::string Authentication::SessionToken() const {
    std::lock_guard lock(tokenMutex);
    return NowMs() < sharedExpiry ? sharedToken : std::string();
}

void Authentication::Reset() {
    session_ = {};
    Share({}, 0);
}

void Authentication::Load() {
    Reset();
    std::string why;
    auto j = ReadPrivateJson(SessionFile(), &why);
    if (!j) {
        if (!why.empty())
            engine::Debug::LogWarning(
                fmt::format("CloudServices: the kept session is unreadable ({}); it is ignored", why));
        return;
    }
    Session s;
    auto text = [&](const char* k, std::string& out) {
        auto it = j->find(k);
        if (it != j->end() && it->is_string()) out = it->get<std::string>();
    };
    text("playerId", s.playerId);
    text("sessionToken", s.token);
    text("refreshToken", s.refresh);
    text("address", s.address);
    if (auto it = j->find("expiresAt"); it != j->end() && it->is_number_integer())
        s.expiresAtMs = it->get<int64_t>();
    // A session belongs to the services that made it.
    if (s.address != CloudServices::Address() || s.playerId.empty()) return;
    session_ = std::move(s);
    if (IsAuthorized()) Share(session_.token, session_.expiresAtMs);
}

void Authentication::Store(const std::string& player, const std::string& token, int64_t expiresAtMs,
                           const std::string& refresh) {
    session_ = {player, token, refresh, CloudServices::Address(), expiresAtMs};
    Share(token, expiresAtMs);
    std::string why;
    json j = {{"playerId", player},
              {"sessionToken", token},
              {"expiresAt", expiresAtMs},
              {"refreshToken", refresh},
              {"address", session_.address}};
    if (!WritePrivateJson(SessionFile(), j, &why))
        engine::Debug::LogWarning(fmt::format(
            "CloudServices: the session could not be kept ({}); the next run signs in again", why));
}

engine::Task<> Authentication::SignInAnonymouslyAsync() {
    auto source = std::make_shared<engine::TaskSource<>>();
    auto task = source->task();
    if (!CloudServices::IsInitialized()) {
        source->SetException(std::make_exception_ptr(ServicesException("cloud services: not initialised")));
        return task;
    }
    std::string base = CloudServices::Address();
    // The answer of either route: a new session, stored; anything else fails the sign-in.
    auto finish = [this, source](const HttpResult& r, const char* what) {
        if (!r.reached()) {
            source->SetException(std::make_exception_ptr(AuthenticationException(
                fmt::format("sign-in failed: the services could not be reached ({})", r.error))));
            return;
        }
        if (r.status != 200) {
            source->SetException(std::make_exception_ptr(
                AuthenticationException(fmt::format("sign-in failed: {} answered {}", what, r.status))));
            return;
        }
        std::string player, token, refresh;
        int64_t expiresIn = 0;
        if (!ReadSignIn(r.body, player, token, expiresIn, refresh)) {
            source->SetException(std::make_exception_ptr(
                RequestFailedException(r.status, "sign-in failed: the answer is malformed")));
            return;
        }
        Store(player, token, NowMs() + expiresIn * 1000, refresh);
        source->SetResult();
    };
    auto anonymous = [base, finish] {
        auto req = HttpRequest::Post(base + "/auth/v1/anonymous", "{}");
        RequestOnMainThread(req, [finish](HttpResult r) { finish(r, "anonymous sign-in"); });
    };
    if (!session_.refresh.empty() && session_.address == base) {
        auto req =
            HttpRequest::Post(base + "/auth/v1/refresh", json{{"refreshToken", session_.refresh}}.dump());
        RequestOnMainThread(req, [finish, anonymous](HttpResult r) {
            // A refused refresh token (expired, or the services lost it) means a new player.
            if (r.status == 401 || r.status == 400) return anonymous();
            finish(r, "refresh");
        });
    } else {
        anonymous();
    }
    return task;
}

}  // namespace platform::cloud
