/*
 * Serves HTTP on a single event loop: Start binds the port and opens the modules, Accept turns
 * sockets into sessions, and each session loops through read, handle and write until one side ends
 * the connection. Requests pass the rate limiter, then the router, and an exception on the way
 * becomes a 500. The connection counts, the session list and the limiter have no lock because loop
 * handlers use them; Stop therefore posts its closing work to the loop. The mutex and condition
 * variable let Stop learn whether the loop still runs, and on which thread. Start has to succeed
 * before Run or RunInBackground does anything.
 */
#include "server/Server.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <list>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "server/Module.h"
#include "server/RateLimiter.h"

namespace services {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

namespace {
constexpr const char* kServerName = "tallowen-services";

// Paths are logged without their query: nothing secret travels in a path, but a query might.
std::string_view PathOf(std::string_view target) {
    // Without a '?' find returns npos, and substr then keeps the whole target. The result is a
    // view into the caller's text.
    return target.substr(0, target.find('?'));
}
}  // namespace

struct Server::Impl {
    // Stays ahead of log and limiter: members are initialised in declaration order, and the
    // constructor builds those two from options.
    ServerOptions options;
    Logger log;
    // Open connections, so Stop can close them and limits can count them. Declared before the loop:
    // handlers the loop still holds when it is destroyed end sessions that update these.
    size_t connections = 0;
    // Open connections by client address. An entry goes away when its count falls to zero, so the
    // map doesn't grow with each address seen.
    std::unordered_map<std::string, size_t> perClient;
    std::list<std::weak_ptr<class Session>> sessions;

    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    std::unique_ptr<Store> store;
    Router router;
    std::vector<std::unique_ptr<Module>> modules;
    RateLimiter limiter;
    asio::steady_timer sweepTimer{io};
    std::thread thread;
    std::atomic<bool> started{false}, stopped{false};
    uint16_t boundPort = 0;
    std::mutex runMutex;
    std::condition_variable runEnded;
    // Guarded by runMutex, as is loopThread; Stop reads both to decide whether it may wait for the
    // loop.
    bool running = false;
    std::thread::id loopThread;

    void RunLoop() {
        {
            std::lock_guard lock(runMutex);
            running = true;
            loopThread = std::this_thread::get_id();
        }
        // Returns when no work is left or Stop calls io.stop. The lock is not held here, or Stop
        // could not look at running meanwhile.
        io.run();
        std::lock_guard lock(runMutex);
        running = false;
        runEnded.notify_all();
    }
    // Modules go before the store, since Open handed them a reference to it. A Stop asked from a
    // handler returns before it gets here, so the destructor calls this too; a second pass finds
    // nothing left to free.
    void Cleanup() {
        modules.clear();
        store.reset();
    }

    explicit Impl(ServerOptions o)
        : options(std::move(o)), log(options.logSink), limiter(options.requestsPerSecond, options.burst) {}

    void Accept();
    void Sweep();
    Response Handle(const RawRequest& raw, const std::string& client, Upgrade* upgrade = nullptr);
};

// One client connection. Its pending read or write holds a shared pointer to it, while the
// server's list holds a weak one, so a session is destroyed once its last handler finishes without
// starting another operation.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, Server::Impl& server, std::string client)
        : stream_(std::move(socket)), server_(server), client_(std::move(client)) {}

    // Separate from the constructor because Read calls shared_from_this, which needs a shared_ptr
    // that already owns the session. The iterator stays valid while other sessions come and go, as
    // std::list guarantees.
    void Begin(std::list<std::weak_ptr<Session>>::iterator self) {
        self_ = self;
        beast::error_code ec;
        stream_.socket().set_option(tcp::no_delay(true), ec);
        Read();
    }
    // Closing makes a pending read or write complete with an error, whose handler calls Close
    // again; that is harmless because errors here are dropped.
    void Close() {
        if (adopted_) return;  // the connection belongs to the route that took it over
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.socket().close(ec);
    }
    // Undoes the bookkeeping done in Accept. With two connections from one address, the first to
    // end leaves a count of 1 and the second removes the entry.
    ~Session() {
        server_.connections--;
        auto it = server_.perClient.find(client_);
        if (it != server_.perClient.end() && --it->second == 0) server_.perClient.erase(it);
        server_.sessions.erase(self_);
    }

private:
    void Read() {
        // A Beast parser handles one message, so each request gets a new one. buffer_ is kept,
        // because it may already hold the start of the next request.
        parser_.emplace();
        parser_->header_limit(static_cast<uint32_t>(server_.options.headerLimit));
        parser_->body_limit(server_.options.bodyLimit);
        // One deadline covers both the idle wait and the arrival of the whole request. When it
        // passes, the read fails and OnRead closes the connection.
        stream_.expires_after(server_.options.requestTimeout);
        http::async_read(stream_, buffer_, *parser_,
                         beast::bind_front_handler(&Session::OnRead, shared_from_this()));
    }

    void OnRead(beast::error_code ec, size_t) {
        if (ec) {
            // Parser errors get an answer because the client is still there to read it. End of
            // stream, a message cut short, timeouts and socket errors just close.
            if (ec == http::error::body_limit)
                Refuse(413, "body too large");
            else if (ec == http::error::header_limit)
                Refuse(431, "request headers too large");
            else if (ec.category() == beast::http::make_error_code(http::error::bad_target).category() &&
                     ec != http::error::end_of_stream && ec != http::error::partial_message)
                Refuse(400, "malformed HTTP request");
            else
                Close();
            return;
        }
        // Taken after the read, so the logged time covers handling and not the client's idle wait.
        started_ = std::chrono::steady_clock::now();
        RawRequest req = parser_->release();
        if (beast::websocket::is_upgrade(req)) {
            Upgrade upgrade;
            // The method and path are copied, since req is moved away on adoption. The captured
            // self keeps the session, and with it its place in the connection counts, for as long
            // as the route holds this callback.
            upgrade.logOutcome = [self = shared_from_this(), method = std::string(req.method_string()),
                                  path = std::string(PathOf(req.target()))](int status) {
                self->LogRequest(method, path, status);
            };
            Response r = server_.Handle(req, client_, &upgrade);
            if (upgrade.adopt) {
                // Set before the stream is moved out, so that a later Close from Stop leaves the
                // moved-from stream alone. The request deadline is lifted too, or it would follow
                // the stream to its new owner.
                adopted_ = true;
                stream_.expires_never();
                upgrade.adopt(std::move(stream_), std::move(req));
                return;
            }
            // A refused upgrade ends the connection: the client meant to leave HTTP.
            r.close = true;
            Send(req.method_string(), PathOf(req.target()), req.version(), false, std::move(r));
            return;
        }
        Response r = server_.Handle(req, client_);
        // The connection stays open only if both the client and the handler want it. The views
        // into req are enough, as Send uses them before it returns.
        Send(req.method_string(), PathOf(req.target()), req.version(), req.keep_alive() && !r.close,
             std::move(r));
    }

    // Sets its own start time, because a failed read never reaches the line in OnRead that does.
    // The connection is not reused: after a refused message the start of the next request can't be
    // found in the stream.
    void Refuse(int status, std::string_view reason) {
        started_ = std::chrono::steady_clock::now();
        std::string method, path;
        // A limit found at the end of the headers leaves them parsed: name the request when we can.
        if (parser_ && !parser_->get().target().empty()) {
            method = std::string(parser_->get().method_string());
            path = std::string(PathOf(parser_->get().target()));
        }
        Send(method, path, 11, false, Response::Error(status, reason));
    }

    // The response lives in a member because the asynchronous write still reads it after this
    // returns. Handler headers are set after the defaults, so one with the same name replaces
    // them; prepare_payload comes after the body, whose size gives Content-Length.
    void Send(std::string_view method, std::string_view path, unsigned version, bool keepAlive, Response r) {
        res_ = {};
        res_.version(version);
        res_.result(static_cast<unsigned>(r.status));
        res_.set(http::field::server, kServerName);
        res_.set(http::field::content_type, r.contentType);
        for (auto& [k, v] : r.headers) res_.set(k, v);
        res_.body() = std::move(r.body);
        res_.keep_alive(keepAlive);
        res_.prepare_payload();
        LogRequest(method, path, r.status);
        stream_.expires_after(server_.options.requestTimeout);
        http::async_write(stream_, res_, beast::bind_front_handler(&Session::OnWrite, shared_from_this()));
    }

    void LogRequest(std::string_view method, std::string_view path, int status) {
        if (!server_.options.logRequests) return;
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_).count();
        // A request refused before its target was parsed is logged with "-" for method and path.
        server_.log.Info("{} {} {} {:.2f} ms {}", method.empty() ? "-" : method, path.empty() ? "-" : path,
                         status, ms, client_);
    }

    void OnWrite(beast::error_code ec, size_t) {
        if (ec) return Close();
        // Reads back the choice Send stored in the response. Starting the next read only here
        // means a session handles one request at a time.
        if (!res_.keep_alive()) return Close();
        Read();
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> res_;
    Server::Impl& server_;
    std::string client_;
    std::list<std::weak_ptr<Session>>::iterator self_;
    std::chrono::steady_clock::time_point started_;
    bool adopted_ = false;
};

Response Server::Impl::Handle(const RawRequest& raw, const std::string& client, Upgrade* upgrade) {
    // Take gives 0 when the request may pass, otherwise the wait sent as Retry-After. Refused
    // requests never reach the router.
    if (int wait = limiter.Take(client)) {
        Response r = Response::Error(429, "too many requests");
        r.headers.emplace_back("Retry-After", std::to_string(wait));
        return r;
    }
    std::string_view target = raw.target();
    size_t q = target.find('?');
    // For "/health?x=1" q is 7, so the path is "/health" and the query "x=1". These are views into
    // raw, which outlives the dispatch.
    Request req{raw,
                target.substr(0, q),
                q == std::string_view::npos ? std::string_view{} : target.substr(q + 1),
                client,
                {},
                {},
                upgrade};
    // A StoreError or other std::exception from a handler stops here; uncaught, it would leave
    // io.run and end the loop. The client sees a fixed text, the log the reason.
    try {
        return router.Dispatch(req);
    } catch (const std::exception& e) {
        log.Error("{} {} failed: {}", std::string_view(raw.method_string()), req.path, e.what());
        return Response::Error(500, "internal error");
    }
}

void Server::Impl::Accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec) {
            if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
            // Out of descriptors and the like: try again shortly rather than spin.
            auto t = std::make_shared<asio::steady_timer>(io, std::chrono::milliseconds(50));
            // The handler's copy of t keeps the timer alive; destroying it would cancel the wait.
            t->async_wait([this, t](beast::error_code) {
                if (acceptor.is_open()) Accept();
            });
            return;
        }
        beast::error_code e;
        if (stopped) {
            // Accepted just before the stop closed everything: this one would never be closed.
            socket.close(e);
            return;
        }
        // This fails if the peer has already gone; such connections share the "unknown" count.
        auto peer = socket.remote_endpoint(e);
        std::string client = e ? std::string("unknown") : peer.address().to_string();
        if (connections >= options.maxConnections || perClient[client] >= options.maxConnectionsPerClient) {
            // Looking up a new address creates an entry with count 0, so a refused client's empty
            // entry is removed again.
            if (perClient[client] == 0) perClient.erase(client);
            socket.close(e);
        } else {
            // Counted before the session exists, because its destructor always counts down.
            connections++;
            perClient[client]++;
            auto s = std::make_shared<Session>(std::move(socket), *this, client);
            sessions.push_front(s);
            s->Begin(sessions.begin());
        }
        Accept();
    });
}

// Re-arms itself every 30 seconds. The stopped check covers a wait that had already expired when
// Stop cancelled the timer; re-arming then would keep the loop from running out of work.
void Server::Impl::Sweep() {
    sweepTimer.expires_after(std::chrono::seconds(30));
    sweepTimer.async_wait([this](beast::error_code ec) {
        if (ec || stopped) return;
        limiter.Sweep();
        Sweep();
    });
}

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Server::~Server() {
    Stop();
    impl_->Cleanup();
}

uint16_t Server::port() const {
    return impl_->boundPort;
}
const ServerOptions& Server::options() const {
    return impl_->options;
}

bool Server::Start(std::string* error) {
    auto& m = *impl_;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        beast::error_code ec;
        m.acceptor.close(ec);
        for (auto& mod : m.modules) mod->Stop();
        m.modules.clear();
        m.store.reset();
        return false;
    };
    if (m.started) return fail("already started");

    // The port first: it is the one thing another process may hold, and a caller that finds it taken
    // (a game looking for the shared server) learns so before any file is touched. Connections that
    // arrive meanwhile wait in the backlog until the loop accepts them, after the modules opened.
    beast::error_code ec;
    // Takes a literal IP address; a host name such as "localhost" is refused.
    auto address = asio::ip::make_address(m.options.listenAddress, ec);
    if (ec) return fail("bad listen address " + m.options.listenAddress);
    tcp::endpoint ep(address, m.options.port);
    m.acceptor.open(ep.protocol(), ec);
    // Each step runs only if the ones before it succeeded, so ec holds the first failure.
    if (!ec) m.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) m.acceptor.bind(ep, ec);
    if (!ec) m.acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return fail(
            fmt::format("cannot listen on {}:{}: {}", m.options.listenAddress, m.options.port, ec.message()));

    try {
        std::string dbPath = ":memory:";
        if (!m.options.dataDir.empty()) {
            std::error_code fec;
            std::filesystem::create_directories(m.options.dataDir, fec);
            if (fec) return fail("cannot create data folder " + m.options.dataDir + ": " + fec.message());
            dbPath = (std::filesystem::path(m.options.dataDir) / "services.db").string();
        }
        m.store = std::make_unique<Store>(dbPath);
        m.modules = BuiltInModules();
        // A local made of references: a module may keep what they refer to, but not the context
        // itself.
        ServiceContext ctx{m.io, *m.store, m.log, m.options, m.router};
        m.store->CollectSchema();
        // Schema calls made in here are only collected, so new tables don't exist until
        // ApplySchema. Statements on them must come from Store::Prepare, which compiles at first
        // use.
        for (auto& mod : m.modules) mod->Open(ctx);
        m.store->ApplySchema();
    } catch (const std::exception& e) {
        return fail(e.what());
    }

    // With port 0 in the options, this is where the port the system picked becomes known.
    m.boundPort = m.acceptor.local_endpoint().port();
    m.started = true;
    // Only queues the first accept; no handler runs until a thread enters the loop.
    m.Accept();
    m.Sweep();
    m.log.Info("listening on {}:{}", m.options.listenAddress, m.boundPort);
    return true;
}

void Server::Run() {
    if (impl_->started) impl_->RunLoop();
}

void Server::RunInBackground() {
    // A second call is ignored while the first thread has not been joined.
    if (!impl_->started || impl_->thread.joinable()) return;
    impl_->thread = std::thread([this] { impl_->RunLoop(); });
}

void Server::Stop() {
    auto& m = *impl_;
    // Only the first call passes; a later one returns at once, even while the first is still
    // closing things.
    if (!m.started || m.stopped.exchange(true)) return;
    asio::post(m.io, [&m] {
        beast::error_code ec;
        m.acceptor.close(ec);
        m.sweepTimer.cancel();
        for (auto& w : m.sessions)
            if (auto s = w.lock()) s->Close();
        for (auto& mod : m.modules) mod->Stop();
    });
    bool onLoop;
    {
        std::unique_lock lock(m.runMutex);
        onLoop = m.running && m.loopThread == std::this_thread::get_id();
        if (onLoop) return;  // asked from a handler: the loop ends on its own once everything is closed
        // Closing is graceful, but a peer or a module that still holds work must not keep the
        // caller waiting for good: past the grace time the loop is stopped outright.
        if (m.running && !m.runEnded.wait_for(lock, std::chrono::seconds(2), [&] { return !m.running; }))
            m.io.stop();
        // Another thread is inside Run: wait until it has left the loop, or Cleanup would destroy
        // modules still in use there.
        if (m.running && !m.thread.joinable()) m.runEnded.wait(lock, [&] { return !m.running; });
    }
    if (m.thread.joinable()) {
        m.thread.join();
    } else {
        // Nobody ran the loop (or it already ended): let it finish what was posted.
        m.io.restart();
        // Without the restart, a context whose earlier run had ended would return at once and
        // leave the posted closing undone.
        m.io.run();
    }
    m.Cleanup();
}

}  // namespace services
