#include "platform/cloud/EmbeddedServices.h"

#include <fmt/format.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "platform/cloud/HttpWorker.h"
#include "server/Server.h"

namespace platform::cloud {

namespace {
std::mutex mutex;
std::unique_ptr<services::Server> server;

std::string LoopbackUrl(uint16_t port) {
    return fmt::format("http://127.0.0.1:{}", port);
}
}  // namespace

uint16_t EmbeddedServices::SharedPort() {
    const char* text = std::getenv("TALLOWEN_SERVICES_PORT");
    if (!text || !*text) return services::kDefaultPort;
    char* end = nullptr;
    long port = std::strtol(text, &end, 10);
    if (*end || port < 1 || port > 65535) {
        engine::Debug::LogWarning(
            fmt::format("CloudServices: TALLOWEN_SERVICES_PORT \"{}\" is not a port; using {}", text,
                        services::kDefaultPort));
        return services::kDefaultPort;
    }
    return uint16_t(port);
}

std::string EmbeddedServices::SharedAddress() {
    return LoopbackUrl(SharedPort());
}

bool EmbeddedServices::Answers(const std::string& baseUrl, long timeoutMs) {
    HttpResult r = HttpWorker::Perform(HttpRequest::Get(baseUrl + "/", timeoutMs));
    if (r.status != 200) return false;
    auto j = nlohmann::json::parse(r.body, nullptr, false);
    return j.is_object() && j.value("service", "") == "tallowen-services";
}

std::string EmbeddedServices::Ensure(const std::string& dataFolder, const std::string& configFile) {
    std::lock_guard lock(mutex);
    if (server) return LoopbackUrl(server->port());
    const uint16_t sharedPort = SharedPort();
    std::string shared = LoopbackUrl(sharedPort);
    // The shared port is tried first and asked only when it is taken: a port this process can bind
    // has no server behind it, and the usual start (no other game running) then costs no request.
    services::ServerOptions o;
    o.dataDir = dataFolder + "/services";
    o.configFile = configFile;
    // The game's log is for the game: of the server's own lines only its warnings and errors come.
    o.logRequests = false;
    o.logSink = [](std::string_view line) {
        if (line.find(" info: ") == std::string_view::npos) engine::Debug::LogWarning(line);
    };
    std::string why;
    for (uint16_t port : {sharedPort, uint16_t(0)}) {
        o.port = port;
        auto s = std::make_unique<services::Server>(o);
        if (s->Start(&why)) {
            s->RunInBackground();
            std::string url = LoopbackUrl(s->port());
            // On the usual port nothing needs saying; anywhere else, other games need to be told.
            if (port == 0) engine::Debug::Log("CloudServices: started the embedded services at " + url);
            server = std::move(s);
            return url;
        }
        if (why.find("cannot listen") == std::string::npos) break;
        // Another game's server (or one run on its own) holds the port: share it. Else the port is
        // something else's, and any free port will do.
        if (port != 0 && Answers(shared)) return shared;
    }
    engine::Debug::LogError("CloudServices: the embedded services could not start: " + why);
    return {};
}

void EmbeddedServices::Stop() {
    std::unique_ptr<services::Server> s;
    {
        std::lock_guard lock(mutex);
        s = std::move(server);
    }
    if (s) s->Stop();
}

bool EmbeddedServices::Running() {
    std::lock_guard lock(mutex);
    return server != nullptr;
}

}  // namespace platform::cloud
