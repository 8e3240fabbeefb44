/*
 * Starts a networked match from options given beforehand. ParseEndpoint checks a text and splits
 * it into address and port, Configure stores the options for the whole process, and the first
 * Update hands them to the network manager. Configure therefore has to run before that first
 * frame.
 */
#include "game/online/DeveloperNetStart.h"

#include <charconv>

#include "game/duel/Game.h"
#include "platform/net/NetworkManager.h"

namespace tallowen {

namespace {
DeveloperNetOptions& Stored() {
    static DeveloperNetOptions options;
    return options;
}
}  // namespace

bool DeveloperNetOptions::ParseEndpoint(const std::string& text, bool addressRequired, std::string& address,
                                        uint16_t& port, std::string& error) {
    // The last colon separates the port, so "[::1]:7777" splits into "[::1]" and "7777".
    size_t colon = text.rfind(':');
    std::string portText = colon == std::string::npos ? text : text.substr(colon + 1);
    std::string host = colon == std::string::npos ? "" : text.substr(0, colon);
    // "[::1]:7777" names an IPv6 address.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // "7777" alone passes when no address is required, but ":7777" never does: a colon promises an
    // address.
    if ((addressRequired || colon != std::string::npos) && host.empty()) {
        error = "wants ADDR:PORT, such as 127.0.0.1:7777";
        return false;
    }
    unsigned value = 0;
    // from_chars stops at the first character that is not a digit, so "77a" is caught by comparing
    // r.ptr with the end.
    auto r = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    if (portText.empty() || r.ec != std::errc() || r.ptr != portText.data() + portText.size() || value == 0 ||
        value > 65535) {
        error = "wants a port from 1 to 65535";
        return false;
    }
    // Without a host the caller's address is left as it was.
    if (!host.empty()) address = host;
    port = static_cast<uint16_t>(value);
    return true;
}

void DeveloperNetStart::Configure(const DeveloperNetOptions& options) {
    Stored() = options;
}

const DeveloperNetOptions& DeveloperNetStart::Options() {
    return Stored();
}

void DeveloperNetStart::Update() {
    if (done_) return;
    // Set before anything can fail, so a failed start is not tried again on the next frame.
    done_ = true;
    const DeveloperNetOptions& o = Stored();
    if (o.mode == DeveloperNetOptions::Mode::None) return;
    auto* nm = platform::net::NetworkManager::Singleton();
    if (!nm) return;
    nm->transport().SetConnectionData(o.address, o.port);
    bool host = o.mode == DeveloperNetOptions::Mode::Host;
    bool started = host ? nm->StartHost() : nm->StartClient();
    if (!started) {
        Debug::LogError(Format("DeveloperNetStart: could not {0} {1}:{2}",
                               std::string(host ? "host on" : "join"), o.address, o.port));
        return;
    }
    Debug::Log(Format("DeveloperNetStart: {0} {1}:{2}", std::string(host ? "hosting on" : "joining"),
                      o.address, o.port));
    if (Game* game = Game::Instance()) game->HideMenuAndShowVsUI();
}

}  // namespace tallowen
