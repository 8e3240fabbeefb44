// tallowen-services: the game's own cloud as a stand-alone process. Flag parsing only; the server
// itself lives in server/.
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "server/Server.h"
#include "server/Tools.h"

namespace {

// Turns the command line into either a one-shot tool run or a long-running server. A leading word,
// events, ads or send-message, picks a tool whose return value becomes the exit code; without one,
// a server starts and runs until SIGINT or SIGTERM. Arguments are read left to right into one set
// of options, and flags that belong to a tool are recognised only once its word has been seen. Bad
// arguments and an unreadable admin key end with 2 before any tool or server starts, and a server
// that fails to start ends with 1.
void Usage(std::ostream& out) {
    out << "usage: tallowen-services [--listen ADDR:PORT] [--data-dir DIR] [--config FILE] "
           "[--published-build N] [--admin-key-file FILE] [--quiet]\n"
           "       tallowen-services events [--data-dir DIR] [--limit N]\n"
           "       tallowen-services ads [set KIND OUTCOME] [--data-dir DIR]\n"
           "       tallowen-services send-message [--title T] [--body B] [--channel ID] [--link URL]\n"
           "                         [--data KEY=VALUE ...] [--from NAME] [--token T] [--server URL]\n"
           "                         [--admin-key-file FILE]\n";
}

// An environment variable that is set but empty counts as unset, so the path never starts at the
// root by accident. With neither variable usable, the folder is relative to the working directory.
std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/tallowen-services";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/share/tallowen-services";
    return "tallowen-services-data";
}

// "127.0.0.1:39161", "[::1]:39161" or ":39161" (loopback).
bool ParseListen(const std::string& s, services::ServerOptions& o) {
    // The last colon splits host from port, because an IPv6 host has colons of its own:
    // "[::1]:39161" gives "[::1]" and "39161", and the brackets are then stripped to leave "::1".
    size_t colon = s.rfind(':');
    if (colon == std::string::npos) return false;
    std::string host = s.substr(0, colon), port = s.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    unsigned p = 0;
    // Parsed as unsigned and checked to the end of the text, so an empty port, "-1", "80x" and
    // 70000 are all refused. Port 0 passes.
    auto r = std::from_chars(port.data(), port.data() + port.size(), p);
    if (r.ec != std::errc() || r.ptr != port.data() + port.size() || p > 65535) return false;
    // The options are written only after every check has passed, so a refused address leaves them
    // as they were.
    o.listenAddress = host.empty() ? "127.0.0.1" : host;
    o.port = static_cast<uint16_t>(p);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    services::ServerOptions o;
    o.dataDir = DefaultDataDir();
    std::string command;
    std::vector<std::string> adsSet;  // KIND OUTCOME after "ads set"
    int limit = 100;
    services::OutgoingMessage message;
    std::string adminKeyFile;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advances the loop's own index, so the value is not read again as an option. The next
        // argument is taken whatever it looks like, even when it is empty or begins with dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::cerr << "tallowen-services: " << a << " needs a value\n";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--listen") {
            if (!value(v)) return 2;
            if (!ParseListen(v, o)) {
                std::cerr << "tallowen-services: --listen wants ADDRESS:PORT, such as 127.0.0.1:39161\n";
                return 2;
            }
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return 2;
        } else if (a == "--config") {
            if (!value(o.configFile)) return 2;
        } else if (a == "--published-build") {
            if (!value(v)) return 2;
            auto r = std::from_chars(v.data(), v.data() + v.size(), o.publishedBuild);
            // The end-pointer test refuses trailing text such as "12a", which from_chars alone
            // would accept as 12; a number too large for the type comes back as an error.
            if (r.ec != std::errc() || r.ptr != v.data() + v.size() || o.publishedBuild <= 0) {
                std::cerr << "tallowen-services: --published-build wants a positive whole number\n";
                return 2;
            }
        } else if (a == "--quiet") {
            o.logRequests = false;
        } else if (a == "--limit" && command == "events") {
            if (!value(v)) return 2;
            auto r = std::from_chars(v.data(), v.data() + v.size(), limit);
            if (r.ec != std::errc() || r.ptr != v.data() + v.size() || limit <= 0) {
                std::cerr << "tallowen-services: --limit wants a positive whole number\n";
                return 2;
            }
        } else if (a == "--admin-key-file") {
            if (!value(adminKeyFile)) return 2;
        } else if (command == "send-message" &&
                   (a == "--title" || a == "--body" || a == "--channel" || a == "--link" || a == "--token" ||
                    a == "--from" || a == "--server")) {
            if (!value(v)) return 2;
            if (a == "--title") message.title = v;
            if (a == "--body") message.body = v;
            if (a == "--channel") message.channelId = v;
            if (a == "--link") message.link = v;
            if (a == "--token") message.token = v;
            if (a == "--from") message.from = v;
            if (a == "--server") message.server = v;
        } else if (command == "send-message" && a == "--data") {
            // --data k=v, repeated or with several pairs after one flag.
            int taken = 0;
            // Takes pairs up to the next argument that begins with "--": in "--data a=1 b=2
            // --title T" it takes two and leaves --title for the outer loop.
            while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) {
                std::string pair = argv[++i];
                // Splits at the first equals sign, so "k=a=b" is key "k" with value "a=b". An
                // empty value is allowed, an empty key is not.
                size_t eq = pair.find('=');
                if (eq == std::string::npos || eq == 0) {
                    std::cerr << "tallowen-services: --data wants KEY=VALUE, got " << pair << "\n";
                    return 2;
                }
                message.data.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
                ++taken;
            }
            if (taken == 0) {
                std::cerr << "tallowen-services: --data needs KEY=VALUE\n";
                return 2;
            }
        } else if (a == "--help" || a == "-h") {
            Usage(std::cout);
            return 0;
        } else if ((a == "events" || a == "ads" || a == "send-message") && command.empty() && i == 1) {
            // Accepted only as the first argument, which is why a tool's own flags can test the
            // command while the loop is still running.
            command = a;
        } else if (command == "ads" && a == "set" && i == 2) {
            // With i at 2, KIND and OUTCOME are arguments 3 and 4, so argc must be at least 5.
            // Both are then skipped, and options may follow.
            if (i + 2 >= argc) {
                std::cerr << "tallowen-services: ads set wants KIND OUTCOME\n";
                return 2;
            }
            adsSet = {argv[i + 1], argv[i + 2]};
            i += 2;
        } else {
            std::cerr << "tallowen-services: unknown option " << a << "\n";
            Usage(std::cerr);
            return 2;
        }
    }

    if (!adminKeyFile.empty()) {
        std::string why;
        std::string key = services::ReadAdminKey(adminKeyFile, &why);
        // An empty key means the read failed, with the reason in why.
        if (key.empty()) {
            std::cerr << "tallowen-services: " << why << "\n";
            return 2;
        }
        // One flag serves both roles: the server receives the key in its options and send-message
        // in its message.
        o.adminKey = message.adminKey = key;
    }
    if (command == "send-message") return services::SendMessage(message, std::cout, std::cerr);
    if (command == "events") return services::ListEvents(o.dataDir, limit, std::cout, std::cerr);
    if (command == "ads")
        return adsSet.empty() ? services::ListAds(o.dataDir, std::cout, std::cerr)
                              : services::SetAdOutcome(o.dataDir, adsSet[0], adsSet[1], std::cout, std::cerr);

    services::Server server(o);
    std::string error;
    if (!server.Start(&error)) {
        std::cerr << "tallowen-services: " << error << "\n";
        return 1;
    }
    // SIGINT/SIGTERM stop it cleanly: connections closed, the store closed.
    std::signal(SIGPIPE, SIG_IGN);
    // Blocked before RunInBackground, since threads created afterwards inherit the mask. Left
    // unblocked, either signal's default action would end the process without reaching Stop.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    server.RunInBackground();
    int sig = 0;
    // The main thread sleeps here until one of the two signals is pending, then stops the server
    // in ordinary code rather than inside a signal handler.
    sigwait(&set, &sig);
    std::cerr << "tallowen-services: stopping\n";
    server.Stop();
    return 0;
}
