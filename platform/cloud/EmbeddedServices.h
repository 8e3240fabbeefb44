#pragma once
// The game's cloud out of the box: when no services address is given, the game uses a
// tallowen-services already answering on the default loopback port (another game's, or one run on
// its own), and otherwise starts one inside this process on that port, or on a free one when the
// port is taken by something else. Two games on one machine thus share one server with no set-up.
#include <cstdint>
#include <string>

namespace platform::cloud {

class EmbeddedServices {
public:
    // The address to use. `dataFolder` holds the embedded server's store ("services" inside it),
    // `configFile` its remote configuration. Only a server started on a free port is logged (with
    // its address); the usual cases say nothing.
    static std::string Ensure(const std::string& dataFolder, const std::string& configFile);
    // True when a tallowen-services answers at `baseUrl` within `timeoutMs`.
    static bool Answers(const std::string& baseUrl, long timeoutMs = 500);
    // Stops the server this process started, if any (at the end of the run).
    static void Stop();
    static bool Running();
    // The port games look for one another's server on: services::kDefaultPort, or
    // TALLOWEN_SERVICES_PORT when set (separate sets of games side by side, as the tests run them).
    static uint16_t SharedPort();
    // "http://127.0.0.1:" and the shared port.
    static std::string SharedAddress();
};

}  // namespace platform::cloud
