/*
 * Keeps one WebSocket connection to the services open on a thread of its own and hands each parsed
 * message to a hook. The steps form a chain of asynchronous handlers: Connect resolves and
 * connects, OnConnect sends the handshake, OnHandshake starts the read loop, and a failure along
 * the way goes to Retry, which waits and calls Connect again. Once the thread runs, Impl's state
 * is used on it alone, apart from two atomics, so there is no lock; the destructor posts Stop to
 * that thread and joins it.
 */
#include "platform/MessagingChannel.h"

#include <fmt/format.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <charconv>
#include <cmath>
#include <random>

#include "server/Json.h"

namespace platform {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {
// The server sends at most 4 KiB a message; anything far bigger is not one of its frames.
constexpr size_t kMaxFrame = 16 * 1024;
constexpr int kMaxFrameDepth = 8;
// Longer than two of the server's 30 s pings, so one late or lost ping does not end a working
// connection.
constexpr std::chrono::seconds kQuietLimit{75};
}  // namespace

// The pause doubles with each attempt up to 30 s, and its upper half is random so that many
// clients do not return together. Attempt 0 gives 0.25 to 0.5 s, attempt 3 gives 2 to 4 s, and
// from attempt 6 on it is 15 to 30 s.
double MessagingChannel::BackoffSeconds(int attempt, double unit) {
    double step = 0.5 * std::pow(2.0, std::clamp(attempt, 0, 16));
    step = std::min(step, 30.0);
    return step / 2 + step / 2 * std::clamp(unit, 0.0, 1.0);
}

bool MessagingChannel::SplitAddress(const std::string& url, std::string* host, std::string* port) {
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0) return false;
    std::string rest = url.substr(scheme.size());
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    // Only a host and port are accepted; an address with a path after the host is refused.
    if (rest.empty() || rest.find('/') != std::string::npos) return false;
    std::string p = "80";
    if (rest.front() == '[') {
        size_t close = rest.find(']');
        if (close == std::string::npos) return false;
        *host = rest.substr(1, close - 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':') return false;
            p = rest.substr(close + 2);
        }
    } else if (size_t colon = rest.rfind(':'); colon != std::string::npos) {
        *host = rest.substr(0, colon);
        p = rest.substr(colon + 1);
    } else {
        *host = rest;
    }
    unsigned n = 0;
    auto r = std::from_chars(p.data(), p.data() + p.size(), n);
    // The parse has to use up the whole text, so "80a" fails, as do an empty port, 0 and 70000.
    // *host may already be written when this returns false.
    if (host->empty() || r.ec != std::errc() || r.ptr != p.data() + p.size() || n == 0 || n > 65535)
        return false;
    *port = p;
    return true;
}

std::optional<FirebaseMessage> MessagingChannel::ParseFrame(std::string_view frame, std::string* why) {
    auto fail = [&](const char* reason) -> std::optional<FirebaseMessage> {
        *why = reason;
        return std::nullopt;
    };
    auto j = services::ParseJsonBody(frame, why, kMaxFrameDepth);
    if (!j) return std::nullopt;
    if (!j->is_object()) return fail("not an object");
    // A missing key is fine and leaves *out as it was; only a value of another type makes the
    // frame malformed.
    auto text = [](const services::Json& holder, const char* key, std::string* out) {
        auto it = holder.find(key);
        if (it == holder.end()) return true;
        if (!it->is_string()) return false;
        *out = it->get<std::string>();
        return true;
    };
    FirebaseMessage m;
    if (auto n = j->find("notification"); n != j->end()) {
        if (!n->is_object()) return fail("notification is not an object");
        FirebaseNotification note;
        if (!text(*n, "title", &note.title) || !text(*n, "body", &note.body))
            return fail("notification title or body is not a text");
        if (auto a = n->find("android"); a != n->end()) {
            AndroidNotificationParams params;
            if (!a->is_object() || !text(*a, "channelId", &params.channelId))
                return fail("notification android part is malformed");
            note.android = params;
        }
        m.notification = std::move(note);
    }
    if (!text(*j, "from", &m.from)) return fail("from is not a text");
    // Tested with contains so that m.link is assigned only if the key is there; an empty link and
    // no link stay distinct.
    if (j->contains("link")) {
        std::string link;
        if (!text(*j, "link", &link)) return fail("link is not a text");
        m.link = std::move(link);
    }
    if (auto d = j->find("data"); d != j->end()) {
        if (!d->is_array()) return fail("data is not a list");
        // The data comes as a list of pairs, not as an object, and is appended in order, so a
        // repeated key gives two entries.
        for (auto& pair : *d) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                return fail("data holds something other than [key, value] texts");
            m.data.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
        }
    }
    return m;
}

struct MessagingChannel::Impl : std::enable_shared_from_this<MessagingChannel::Impl> {
    // Declared before the resolver, the timers and the stream, which refer to it; members are
    // destroyed in reverse order, so it outlives them.
    asio::io_context io{1};
    tcp::resolver resolver{io};
    asio::steady_timer timer{io};
    // Ends a line that has gone quiet (a server that vanished without closing): the server pings a
    // quiet socket every 30 s. Our own timer rather than Beast's, so stopping can cancel it.
    asio::steady_timer watchdog{io};
    std::unique_ptr<websocket::stream<beast::tcp_stream>> ws;
    websocket::response_type response;
    beast::flat_buffer buffer;
    std::string host, port, token;
    Hooks hooks;
    // Atomic, like the counter below, because connected() and timesConnected() read them from
    // other threads.
    std::atomic<bool> isConnected{false};
    std::atomic<int> connections{0};
    bool stopped = false;  // the channel's thread only
    int attempt = 0;
    std::mt19937 rng{std::random_device{}()};

    void Note(const std::string& line) {
        if (hooks.note) hooks.note(line);
    }

    // Each call restarts the one timer: expires_after cancels the earlier wait, whose handler then
    // sees an error and returns. If the time does run out, closing the socket makes the pending
    // handshake or read fail, and that failure leads to Retry.
    void Watch(std::chrono::seconds limit) {
        watchdog.expires_after(limit);
        watchdog.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->stopped || !self->ws) return;
            beast::error_code e;
            beast::get_lowest_layer(*self->ws).socket().close(e);
        });
    }

    void Connect() {
        if (stopped) return;
        ws = std::make_unique<websocket::stream<beast::tcp_stream>>(io);
        // Cleared so that a 401 from an earlier try cannot be taken for the answer to this one,
        // and so that no leftover bytes reach the new stream.
        response = {};
        buffer.clear();
        resolver.async_resolve(
            host, port,
            [self = shared_from_this()](beast::error_code ec, tcp::resolver::results_type results) {
                if (self->stopped) return;
                if (ec) return self->Retry("cannot find the services");
                beast::get_lowest_layer(*self->ws).expires_after(std::chrono::seconds(5));
                beast::get_lowest_layer(*self->ws).async_connect(
                    results, [self](beast::error_code e, const tcp::endpoint&) { self->OnConnect(e); });
            });
    }

    void OnConnect(beast::error_code ec) {
        if (stopped) return;
        if (ec) return Retry("cannot reach the services");
        // The 5 s limit was for the TCP connect alone. Left on, it would cut off the connection
        // later; from here the watchdog keeps the time.
        beast::get_lowest_layer(*ws).expires_never();
        ws->set_option(websocket::stream_base::timeout{websocket::stream_base::none(),
                                                       websocket::stream_base::none(), false});
        // Pings do not complete async_read, so this callback is where they count as a sign of
        // life. A plain `this` is enough because Impl owns the stream, while a shared pointer here
        // would form a cycle.
        ws->control_callback([this](websocket::frame_type, beast::string_view) { Watch(kQuietLimit); });
        Watch(std::chrono::seconds(10));
        // The token is copied into the request decorator, so a renewed one takes effect with the
        // next Connect.
        ws->set_option(
            websocket::stream_base::decorator([bearer = "Bearer " + token](websocket::request_type& req) {
                req.set(http::field::authorization, bearer);
            }));
        // A message over this limit fails the read and ends the connection, whereas a malformed
        // one within it is only dropped.
        ws->read_message_max(kMaxFrame);
        ws->async_handshake(response, host + ":" + port, "/messaging/v1/connect",
                            [self = shared_from_this()](beast::error_code e) { self->OnHandshake(e); });
    }

    void OnHandshake(beast::error_code ec) {
        if (stopped) return;
        if (ec) {
            if (response.result() == http::status::unauthorized) {
                // The services no longer know this token (deleted, or their store was reset).
                if (hooks.renewToken) {
                    std::string fresh = hooks.renewToken();
                    // An empty answer keeps the old token. Either way the next try goes through
                    // Retry and waits its pause.
                    if (!fresh.empty()) token = std::move(fresh);
                }
                return Retry("the services refused the messaging token");
            }
            return Retry("the services did not take the messaging connection");
        }
        Watch(kQuietLimit);
        // Reset only after a complete handshake, so a server that accepts the TCP connection but
        // refuses the handshake still sees growing pauses.
        attempt = 0;
        isConnected = true;
        connections++;
        Note("Messaging: connected to the services");
        Read();
    }

    void Read() {
        ws->async_read(buffer,
                       [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        if (stopped) return;
        if (ec) return Retry("the connection to the services ended");
        Watch(kQuietLimit);
        std::string frame = beast::buffers_to_string(buffer.data());
        // The frame was copied out first; emptying the buffer keeps the next message from being
        // appended to this one.
        buffer.consume(buffer.size());
        std::string why;
        if (auto m = ParseFrame(frame, &why)) {
            // Runs on the channel's thread, and the next read starts only after it returns, so a
            // slow hook holds up later messages.
            if (hooks.onMessage) hooks.onMessage(std::move(*m));
        } else {
            Note("Messaging: dropped a malformed message: " + why);
        }
        Read();
    }

    void Retry(const char* reason) {
        isConnected = false;
        if (stopped) return;
        // Stopped here because a watchdog still running could otherwise close the stream of the
        // next attempt.
        watchdog.cancel();
        if (ws) {
            beast::error_code e;
            beast::get_lowest_layer(*ws).socket().close(e);
        }
        // The current attempt number sets this pause and is then raised for the next one.
        double pause = BackoffSeconds(attempt++, std::uniform_real_distribution<double>(0.0, 1.0)(rng));
        Note(fmt::format("Messaging: {}; trying again in {:.1f} s", reason, pause));
        timer.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(pause)));
        timer.async_wait([self = shared_from_this()](beast::error_code e) {
            if (!e) self->Connect();
        });
    }

    void Stop() {
        // Set first: the cancelled operations still run their handlers, and those see the flag and
        // return without a retry. With nothing left to wait for, io.run() returns and the thread
        // ends.
        stopped = true;
        isConnected = false;
        timer.cancel();
        watchdog.cancel();
        resolver.cancel();
        if (ws) {
            beast::error_code e;
            beast::get_lowest_layer(*ws).socket().close(e);
        }
    }
};

MessagingChannel::MessagingChannel(std::string baseUrl, std::string token, Hooks hooks)
    : impl_(std::make_shared<Impl>()) {
    impl_->token = std::move(token);
    impl_->hooks = std::move(hooks);
    // Without a usable address no thread is started, and the channel stays unconnected for its
    // whole life.
    if (!SplitAddress(baseUrl, &impl_->host, &impl_->port)) {
        impl_->Note("Messaging: push messages need an http:// services address");
        return;
    }
    auto impl = impl_;
    // Posted before the thread starts, so that run() finds work; with none it would return at
    // once.
    asio::post(impl->io, [impl] { impl->Connect(); });
    thread_ = std::thread([impl] { impl->io.run(); });
}

MessagingChannel::~MessagingChannel() {
    // The thread exists only if the address was accepted. The destructor must not run on that
    // thread, for instance from inside a hook, since a thread cannot join itself.
    if (!thread_.joinable()) return;
    auto impl = impl_;
    asio::post(impl->io, [impl] { impl->Stop(); });
    thread_.join();
}

bool MessagingChannel::connected() const {
    return impl_->isConnected;
}
// Counts completed handshakes, reconnects included: 2 means that the connection was made again
// once.
int MessagingChannel::timesConnected() const {
    return impl_->connections;
}

}  // namespace platform
