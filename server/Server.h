#pragma once
// tallowen-services as an object: one Asio event loop, one Beast HTTP/1.1 listener, the SQLite store
// and the modules. Event-driven: connections cost a socket and a buffer, never a thread; keep-alive
// and TCP_NODELAY on every connection. The stand-alone executable, the game's embedded server and
// the tests all run this same class.
#include <cstdint>
#include <memory>
#include <string>

#include "server/ServerOptions.h"

namespace services {

class Server {
public:
    explicit Server(ServerOptions options);
    ~Server();  // stops it
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the listener, then opens the store and every module. False, with *error saying why, when
    // any of that fails (port taken: "cannot listen on ...", unreadable config, damaged database);
    // nothing is left open. A taken port fails before the data folder is touched.
    bool Start(std::string* error = nullptr);
    // The bound port (useful when the options asked for port 0).
    uint16_t port() const;
    const ServerOptions& options() const;

    // Serves on the calling thread until Stop. Start must have succeeded.
    void Run();
    // Serves on one thread of its own.
    void RunInBackground();
    // From any thread: closes the listener and every connection, stops the modules, joins the
    // background thread if there is one. Safe to call twice.
    void Stop();

private:
    friend class Session;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace services
