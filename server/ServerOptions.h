#pragma once
// How one tallowen-services server runs. The defaults are the stand-alone server's; tests and the
// game's embedded server change what they need.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace services {

// The port the game looks for a server on when it is given no address.
constexpr uint16_t kDefaultPort = 39161;

struct ServerOptions {
    std::string listenAddress = "127.0.0.1";
    uint16_t port = kDefaultPort;  // 0: any free port (read it back from Server::port)
    std::string dataDir;           // empty: the database lives in memory (tests)
    std::string configFile;        // remote configuration; empty: the one shipped in assets/services
    std::string themeSourceFile;   // theme content source; empty: the one shipped in assets/themes

    // Limits. A request line plus headers over headerLimit answers 431; a body over bodyLimit 413.
    size_t headerLimit = 8 * 1024;
    size_t bodyLimit = 64 * 1024;
    size_t maxConnections = 1024;
    size_t maxConnectionsPerClient = 256;
    // A connection that takes longer than this to send one request (or idles this long between
    // requests) is closed: slow clients pin nothing for long.
    std::chrono::milliseconds requestTimeout{15000};
    // Token bucket per client address: a steady rate and a burst; over it answers 429 + Retry-After.
    double requestsPerSecond = 100;
    double burst = 200;

    // Accounts. Session tokens are short-lived; refresh tokens let a device keep its player id.
    std::chrono::seconds sessionLifetime{3600};
    std::chrono::seconds refreshLifetime{std::chrono::hours(24 * 90)};

    // The game's key at the ads service: house adverts go only to it.
    std::string adsAppKey = "7a1e5c0b9";

    // Lobbies: one not pinged by its host for this long is closed.
    std::chrono::milliseconds lobbyHeartbeatTimeout{30000};
    // The relay: UDP on the listen address; 0 picks a free port (read it back from the allocation
    // answers). An allocation that forwards nothing for relayIdleTimeout is freed.
    uint16_t relayPort = 0;
    std::chrono::milliseconds relayIdleTimeout{60000};
    size_t relayMaxAllocations = 4096;
    // Sees every datagram the relay forwards, as it goes out (tests look at what the relay sees).
    std::function<void(const uint8_t* data, size_t size)> relayTap;
    // The latest build published on the store; games with an older one are offered the update.
    int publishedBuild = 161;

    // Push messages. When set, the sending route wants this key (Authorization: Bearer) from every
    // caller, loopback too; empty: loopback callers only. There is no built-in key.
    std::string adminKey;
    // A running game's messaging WebSocket: pinged when quiet for half this long, closed when
    // nothing came for all of it. At most messagingMaxSockets of them, maxConnectionsPerClient per
    // client address.
    std::chrono::milliseconds messagingIdleTimeout{30000};
    size_t messagingMaxSockets = 1024;

    // How often the configuration file is looked at for changes.
    std::chrono::milliseconds configCheckInterval{1000};

    // Where log lines go; empty: standard error.
    std::function<void(std::string_view)> logSink;
    bool logRequests = true;
};

}  // namespace services
