#pragma once
// One service of tallowen-services. A module creates its tables (through Store::Schema, which a
// store that already holds them skips), registers its routes and may start timers on the server's
// event loop; the server owns it for its whole run. Adding a service is one module file pair plus
// one line in BuiltInModules.cpp.
//
// Contract: everything here runs on the event loop thread. Open runs once, before the server
// accepts a connection; a throw from it (a StoreError, a bad config file) stops the start with
// that message. Stop runs on the loop thread when the server is stopping: cancel timers there, and
// let a timer's handler that arrives afterwards (it had already expired) see it is stopped and not
// re-arm, or the loop never runs out of work.
#include <boost/asio/io_context.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/Log.h"
#include "server/Router.h"
#include "server/ServerOptions.h"
#include "server/Store.h"

namespace services {

struct ServiceContext {
    boost::asio::io_context& io;
    Store& store;
    const Logger& log;
    const ServerOptions& options;
    Router& router;
};

class Module {
public:
    virtual ~Module() = default;
    virtual std::string_view Name() const = 0;
    // Tables, routes, timers.
    virtual void Open(ServiceContext& context) = 0;
    virtual void Stop() {}
};

// Every module the server runs, in start order (the accounts module first: others rely on sessions).
std::vector<std::unique_ptr<Module>> BuiltInModules();

}  // namespace services
