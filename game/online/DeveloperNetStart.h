#pragma once
// Developer paths to an online match until the lobby exists: `--net-host [ADDR:]PORT` hosts (on
// loopback unless an address is given), `--net-join ADDR:PORT` joins a host by address. The game
// then goes straight to the online panel. The component acts once, on its first frame, after every
// component of the scene has started and subscribed to the connection events.
#include <cstdint>
#include <string>

#include "game/GameCommon.h"

namespace tallowen {

struct DeveloperNetOptions {
    enum class Mode { None, Host, Join };
    Mode mode = Mode::None;
    std::string address = "127.0.0.1";
    uint16_t port = 0;
    // Parses "PORT" (host only) or "ADDR:PORT"; false with `error` set when the text is neither.
    static bool ParseEndpoint(const std::string& text, bool addressRequired, std::string& address,
                              uint16_t& port, std::string& error);
};

class DeveloperNetStart : public Component {
public:
    static void Configure(const DeveloperNetOptions& options);
    static const DeveloperNetOptions& Options();

    void Update() override;

private:
    bool done_ = false;
};

}  // namespace tallowen
