/*
 * Serves settings from a JSON file held in memory and swaps them when the file changes. Open loads
 * the file, adds the route and starts a timer whose handler calls Reload and then arms the next
 * wait. Reload replaces the configuration, its version and the kept answers together, and only
 * once the new text has passed every check, so Fetch sees one whole configuration or the other.
 * Handlers and timer share the loop thread, which is why no lock guards this state.
 */
#include "server/ConfigModule.h"

#include <sodium.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace services {

namespace {
constexpr uintmax_t kMaxConfigFile = 1024 * 1024;

// Eight hash bytes give 16 hex digits; the 17th char of the buffer is for the zero that
// sodium_bin2hex writes at the end.
std::string ShortHash(const std::string& text) {
    unsigned char h[8];
    crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr,
                       0);
    char hex[17];
    sodium_bin2hex(hex, sizeof hex, h, sizeof h);
    return hex;
}
}  // namespace

// The first candidate that exists wins. For an executable /opt/app/bin/server the places after the
// environment variable are /opt/app/bin/assets, /opt/app/share/tallowen/assets and
// /opt/app/assets, each followed by services/config.json.
std::string ConfigModule::DefaultConfigFile() {
    namespace fs = std::filesystem;
    const fs::path relative = fs::path("services") / "config.json";
    std::vector<fs::path> candidates;
    if (const char* dir = std::getenv("TALLOWEN_ASSETS_DIR"); dir && *dir)
        candidates.push_back(fs::path(dir) / relative);
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    fs::path besideExe = (ec ? fs::path() : exe.parent_path()) / "assets" / relative;
    if (!ec) {
        fs::path bin = exe.parent_path();
        candidates.push_back(bin / "assets" / relative);
        candidates.push_back(bin.parent_path() / "share" / "tallowen" / "assets" / relative);
        candidates.push_back(bin.parent_path() / "assets" / relative);
    }
    for (auto& c : candidates)
        if (fs::exists(c, ec)) return c.string();
    // None there: name the one beside the executable, so the start-up error says where we looked.
    return besideExe.string();
}

void ConfigModule::Open(ServiceContext& context) {
    path_ = context.options.configFile.empty() ? DefaultConfigFile() : context.options.configFile;
    log_ = &context.log;
    interval_ = context.options.configCheckInterval;
    std::string error;
    if (!Reload(&error)) throw std::runtime_error("config: " + error);
    // The route comes after the first load has succeeded, so Fetch can use config_ without testing
    // it.
    context.router.Post(
        "/config/v1/{environment}", [this](Request& r) { return Fetch(r); }, Access::WithSession);
    timer_ = std::make_unique<boost::asio::steady_timer>(context.io);
    ScheduleCheck();
}

bool ConfigModule::Reload(std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto time = fs::last_write_time(path_, ec);
    // The size is asked for only when the time was read: a file_size that succeeded would clear ec
    // and hide the first failure.
    auto size = ec ? 0 : fs::file_size(path_, ec);
    if (ec) {
        *error = path_ + ": " + ec.message();
        return false;
    }
    // The first load has no config_ and so always reads the file. Later, true can also mean that a
    // broken file is still the same one, with the previous configuration in use.
    if (config_ && time == seenTime_ && size == seenSize_) return true;
    // Remember what was looked at even when it fails, so a broken file is reported once, not per check.
    seenTime_ = time;
    seenSize_ = size;
    if (size > kMaxConfigFile) {
        *error = path_ + ": larger than 1 MiB";
        return false;
    }
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        *error = path_ + ": cannot be read";
        return false;
    }
    std::string reason;
    auto json = ParseJsonBody(text.str(), &reason);
    if (!json) {
        *error = path_ + ": " + reason;
        return false;
    }
    auto config = RemoteConfig::FromJson(*json, &reason);
    if (!config) {
        *error = path_ + ": " + reason;
        return false;
    }
    bool first = !config_;
    config_ = std::move(config);
    // The version is taken from the file's text, so a file that is saved again unchanged keeps its
    // version, while a changed space gives a new one.
    version_ = ShortHash(text.str());
    // Kept answers hold the old settings and version and must go with them.
    answers_.clear();
    log_->Info("config: {} {} (version {})", first ? "loaded" : "reloaded", path_, version_);
    return true;
}

void ConfigModule::ScheduleCheck() {
    timer_->expires_after(interval_);
    timer_->async_wait([this](boost::system::error_code ec) {
        // A wait that had already expired when Stop cancelled it still arrives: it must not re-arm.
        if (ec || stopped_) return;
        std::string error;
        if (!Reload(&error)) {
            // A missing file fails at every check, as Reload returns before it notes a time or
            // size; comparing the text logs it once. A good look clears lastError_, so the same
            // failure is logged again if it comes back.
            if (error != lastError_)
                log_->Error("config: {}; the previous configuration stays in service", error);
        } else {
            error.clear();
        }
        lastError_ = error;
        ScheduleCheck();
    });
}

void ConfigModule::Stop() {
    stopped_ = true;
    // There is no timer when Open threw on the first load.
    if (timer_) timer_->cancel();
}

Response ConfigModule::Fetch(Request& request) {
    std::string env(request.Param("environment"));
    if (!config_->HasEnvironment(env)) return Response::Error(404, "unknown environment");
    Response refusal;
    auto body = JsonBody(request, &refusal);
    if (!body) return refusal;
    if (!body->is_object()) return Response::Error(400, "the body must be an object");
    RemoteConfig::Attributes a;
    if (body->contains("userAttributes")) {
        const Json& u = (*body)["userAttributes"];
        if (!u.is_object()) return Response::Error(400, "userAttributes must be an object");
        if (u.contains("playCount")) {
            const Json& p = u["playCount"];
            if (!p.is_number_integer())
                return Response::Error(400, "userAttributes.playCount must be an integer");
            int64_t v = p.get<int64_t>();
            // A count above the limit that was parsed as unsigned, such as 3000000000, becomes -1
            // here, so the range check below refuses it.
            if (p.is_number_unsigned() &&
                p.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
                v = -1;
            if (v < 0 || v > std::numeric_limits<int32_t>::max())
                return Response::Error(400, "userAttributes.playCount must be between 0 and 2147483647");
            a.playCount = v;
        }
    }
    if (body->contains("appAttributes")) {
        const Json& app = (*body)["appAttributes"];
        if (!app.is_object()) return Response::Error(400, "appAttributes must be an object");
        if (app.contains("versionNumber")) {
            const Json& v = app["versionNumber"];
            if (!v.is_string()) return Response::Error(400, "appAttributes.versionNumber must be a text");
            if (v.get_ref<const std::string&>().size() > 32)
                return Response::Error(400, "appAttributes.versionNumber is longer than 32 characters");
            a.versionNumber = v.get<std::string>();
        }
    }
    // Players with the same attributes get the same answer until the file changes: keep it made.
    std::string key = env + '\n' + std::to_string(a.playCount) + '\n' + a.versionNumber;
    if (auto it = answers_.find(key); it != answers_.end()) {
        Response r;
        r.body = it->second;
        return r;
    }
    Response r = Response::MakeJson(200, Json{{"environmentId", env},
                                              {"configVersion", version_},
                                              {"settings", config_->SettingsFor(env, a)}});
    // The version text is the client's choice, so the number of different keys has no natural end.
    // Emptying the whole map at the limit bounds the memory and costs only making the answers
    // again.
    if (answers_.size() >= kKeptAnswers) answers_.clear();
    answers_.emplace(std::move(key), r.body);
    return r;
}

}  // namespace services
