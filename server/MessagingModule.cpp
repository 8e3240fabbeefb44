/*
 * Issues messaging tokens, holds one live WebSocket per token and queues message frames on those
 * sockets. The connect route looks a token up by its hash and passes the stream to a GameSocket,
 * which joins the shared Hub only once its handshake is done. The sending route turns a request
 * body into one frame and queues it on the sockets it finds in the Hub. Routes, sockets and module
 * share that Hub through shared pointers, and nothing here locks it, so their handlers must not
 * run at the same time. Open must run before any route can be served; Stop empties the Hub.
 */
#include "server/MessagingModule.h"

#include <sodium.h>

#include <boost/asio/ip/address.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <set>
#include <unordered_map>

#include "server/Tokens.h"

namespace services {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;

namespace {
// Exactly 64 entries pass and 65 are refused. The refusal text in BuildMessageFrame spells the
// number out, so the two change together.
constexpr size_t kMaxDataEntries = 64;
// A game that reads slower than messages come is dropped rather than buffered without end.
constexpr size_t kMaxQueuedFrames = 64;

// Control characters would let a sender forge lines in the game's log, which prints what arrives.
bool PlainText(const std::string& s) {
    // The loop variable is unsigned so that UTF-8 bytes from 0x80 up are not taken for negative
    // values below 0x20 where char is signed. Tabs and newlines are refused too; an empty text
    // passes.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

// Gives the hash as raw bytes in a string, so the same value serves as the key in Hub::live and as
// the blob in the table. It may hold zero bytes, so it must travel with its size and never as a C
// string.
std::string HashKey(std::string_view token) {
    TokenHash h = HashToken(token);
    return std::string(reinterpret_cast<const char*>(h.data()), h.size());
}

int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
}  // namespace

bool MessagingAdminAllowed(std::string_view client, std::string_view presentedKey,
                           std::string_view adminKey) {
    // sodium_memcmp reads adminKey.size() bytes from both sides, so the lengths must be found
    // equal first. Once a key is configured the address is not looked at.
    if (!adminKey.empty())
        return presentedKey.size() == adminKey.size() &&
               sodium_memcmp(presentedKey.data(), adminKey.data(), adminKey.size()) == 0;
    beast::error_code ec;
    auto address = asio::ip::make_address(std::string(client), ec);
    if (ec) return false;
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).is_loopback();
    return address.is_loopback();
}

// Copies the checked members one by one into a new object instead of passing the body on, so the
// frame holds nothing that was not looked at. *frame is written only on success and *why only on a
// refusal.
bool BuildMessageFrame(const Json& body, std::string* frame, std::string* why) {
    auto fail = [&](std::string reason) {
        *why = std::move(reason);
        return false;
    };
    if (!body.is_object()) return fail("the body must be an object");
    static const std::set<std::string> known = {"notification", "from", "link", "data", "token"};
    for (auto& [key, value] : body.items())
        if (!known.count(key)) return fail("unknown member " + key);
    // A missing member counts as fine and leaves *out as it was, so callers that must tell missing
    // from empty check for the member themselves, as is done for "from" and "link" below.
    auto text = [&](const Json& holder, const char* key, std::string* out, const char* where) -> bool {
        auto it = holder.find(key);
        if (it == holder.end()) return true;
        if (!it->is_string() || !PlainText(it->get<std::string>()))
            return fail(std::string(where) + key + " must be a text without control characters");
        *out = it->get<std::string>();
        return true;
    };
    Json out = Json::object();
    if (auto n = body.find("notification"); n != body.end()) {
        if (!n->is_object()) return fail("notification must be an object");
        for (auto& [key, value] : n->items())
            if (key != "title" && key != "body" && key != "android")
                return fail("unknown member notification." + key);
        std::string title, text_;
        if (!text(*n, "title", &title, "notification.") || !text(*n, "body", &text_, "notification."))
            return false;
        // Title and body are both written even when one was left out: {"title": "Hi"} reaches the
        // game with the body "". The "android" member appears only if the sender gave it.
        Json note = {{"title", title}, {"body", text_}};
        if (auto a = n->find("android"); a != n->end()) {
            std::string channel;
            if (!a->is_object() || !a->contains("channelId") || a->size() != 1)
                return fail("notification.android must be {\"channelId\": text}");
            if (!text(*a, "channelId", &channel, "notification.android.")) return false;
            note["android"] = {{"channelId", channel}};
        }
        out["notification"] = std::move(note);
    }
    std::string from, link;
    if (!text(body, "from", &from, "") || !text(body, "link", &link, "")) return false;
    if (body.contains("from")) out["from"] = from;
    if (body.contains("link")) {
        if (link.empty()) return fail("link must not be empty");
        out["link"] = link;
    }
    // Pairs in an array keep the sender's order, and the set beside them catches repeats:
    // [["a","1"],["a","2"]] is refused with "data key a given twice". Without data in the body the
    // frame still carries an empty array.
    Json data = Json::array();
    if (auto d = body.find("data"); d != body.end()) {
        if (!d->is_array()) return fail("data must be an array of [key, value] pairs");
        if (d->size() > kMaxDataEntries) return fail("data holds at most 64 entries");
        std::set<std::string> keys;
        for (auto& pair : *d) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                return fail("data must be an array of [key, value] pairs");
            auto key = pair[0].get<std::string>(), value = pair[1].get<std::string>();
            if (key.empty() || !PlainText(key) || !PlainText(value))
                return fail("data keys must be non-empty and keys and values without control characters");
            if (!keys.insert(key).second) return fail("data key " + key + " given twice");
            data.push_back(Json::array({key, value}));
        }
    }
    out["data"] = std::move(data);
    // The token is checked here but left out of the frame. The sending route relies on this check
    // when it later reads the member as a string.
    if (auto t = body.find("token");
        t != body.end() && (!t->is_string() || !LooksLikeToken(t->get<std::string>())))
        return fail("token must be a messaging token");
    // The limit applies to the serialized frame, not to the request body, so JSON escapes count: a
    // quote inside a text takes two bytes.
    std::string dumped = out.dump();
    if (dumped.size() > kMaxMessageBytes) return fail("the message is over 4096 bytes");
    *frame = std::move(dumped);
    return true;
}

namespace {
class GameSocket;
}

// State shared by the routes and the sockets. Each entry in live is matched by one count in
// perClient under that socket's client, so adding to live goes with an increment and removing from
// it with a Release. Sockets still in their handshake are in neither map.
struct MessagingModule::Hub {
    std::unordered_map<std::string, std::shared_ptr<GameSocket>> live;  // by the token's hash
    std::unordered_map<std::string, size_t> perClient;                  // live sockets by address
    bool stopped = false;
    std::chrono::milliseconds idle{30000};
    size_t maxSockets = 1024;
    size_t maxPerClient = 256;

    void Release(const std::string& client) {
        auto it = perClient.find(client);
        // Dropping an entry at zero keeps the map from growing with every address ever seen. A
        // client without an entry, as after Stop has cleared the map, is left alone, so the count
        // cannot wrap below zero.
        if (it != perClient.end() && --it->second == 0) perClient.erase(it);
    }
};

namespace {
// One connection from handshake to close. Pending operations hold it through shared_from_this, so
// it must be created by make_shared and lives on after leaving Hub::live until its last handler
// has run.
class GameSocket : public std::enable_shared_from_this<GameSocket> {
public:
    using Hub = MessagingModule::Hub;
    GameSocket(beast::tcp_stream&& stream, std::shared_ptr<Hub> hub, std::string key, std::string client)
        : ws_(std::move(stream)), hub_(std::move(hub)), key_(std::move(key)), client_(std::move(client)) {}

    const std::string& client() const { return client_; }

    void Accept(RawRequest&& request, std::function<void(int)> logOutcome) {
        logOutcome_ = std::move(logOutcome);
        // These options must be set before async_accept: the handshake timeout governs the accept
        // itself and the decorator edits its response. With keep-alive pings, a silent game that
        // still answers them is not cut off by the idle timeout.
        websocket::stream_base::timeout t;
        t.handshake_timeout = std::chrono::seconds(10);
        t.idle_timeout = hub_->idle;
        t.keep_alive_pings = true;
        ws_.set_option(t);
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& res) { res.set(http::field::server, "tallowen-services"); }));
        ws_.read_message_max(kMaxClientFrame);
        request_ = std::move(request);
        ws_.async_accept(request_, beast::bind_front_handler(&GameSocket::OnAccept, shared_from_this()));
    }

    // Whether the frame was queued for this game.
    bool Send(std::shared_ptr<const std::string> frame) {
        if (closing_) return false;
        if (queue_.size() >= kMaxQueuedFrames) {
            // Its writes are stuck, so a close frame would queue behind them for good: drop the
            // connection itself (the pending write and read then end and forget the socket).
            closing_ = true;
            beast::error_code ec;
            beast::get_lowest_layer(ws_).socket().close(ec);
            return false;
        }
        // The frame being written stays at the front until OnWrite, so a size of 1 after the push
        // means no write is running and one must be started. Beast allows one write at a time;
        // later frames wait for OnWrite to send them.
        queue_.push_back(std::move(frame));
        if (queue_.size() == 1) Write();
        return true;
    }

    void Close(websocket::close_reason why) {
        // The first call wins, and Send refuses frames from then on. This does not take the socket
        // out of the Hub: the caller does so, or Forget does once a read or write fails. The TCP
        // socket is closed however the close handshake ends.
        if (closing_) return;
        closing_ = true;
        ws_.async_close(why, [self = shared_from_this()](beast::error_code) {
            beast::error_code ec;
            beast::get_lowest_layer(self->ws_).socket().close(ec);
        });
    }

private:
    void OnAccept(beast::error_code ec) {
        // The outcome is known only now, so the log callback was kept until here. The exchange
        // empties the member, so it is called once and whatever it captured is released.
        if (auto log = std::exchange(logOutcome_, nullptr)) log(ec ? 400 : 101);
        if (ec) return;
        if (hub_->stopped) return Close(websocket::close_code::going_away);
        auto it = hub_->live.find(key_);
        bool replacing = it != hub_->live.end();
        // The connect route checked the limits before the handshake, and other sockets may have
        // joined since, so they are checked again. A replacement leaves the total unchanged, and
        // from the same address it leaves that count unchanged too: at 256 of 256 a phone can
        // still renew its own connection, but one arriving from another full address is turned
        // away.
        bool sameClient = replacing && it->second->client() == client_;
        auto mine = hub_->perClient.find(client_);
        size_t held = mine == hub_->perClient.end() ? 0 : mine->second;
        if ((!replacing && hub_->live.size() >= hub_->maxSockets) ||
            (!sameClient && held >= hub_->maxPerClient))
            return Close({websocket::close_code::try_again_later, "too many connections"});
        if (replacing) {
            // One phone keeps one connection: a newer one (after a network change) replaces it.
            hub_->Release(it->second->client());
            it->second->Close({websocket::close_code::normal, "replaced by a newer connection"});
            it->second = shared_from_this();
        } else {
            hub_->live.emplace(key_, shared_from_this());
        }
        hub_->perClient[client_]++;
        Read();
    }

    void Read() {
        ws_.async_read(buffer_, beast::bind_front_handler(&GameSocket::OnRead, shared_from_this()));
    }

    // A game has nothing to say: what it sends is dropped; an error or a close ends the socket
    // (an oversized frame has Beast answer 1009 first).
    void OnRead(beast::error_code ec, size_t) {
        buffer_.consume(buffer_.size());
        if (ec) {
            Forget();
            // After a completed close handshake, or when closing_ is set, the connection is
            // already being shut down elsewhere. Any other error, such as a timeout or a reset,
            // closes it here.
            if (ec != websocket::error::closed && !closing_) {
                beast::error_code e;
                beast::get_lowest_layer(ws_).socket().close(e);
            }
            return;
        }
        Read();
    }

    void Write() {
        ws_.text(true);
        ws_.async_write(asio::buffer(*queue_.front()),
                        beast::bind_front_handler(&GameSocket::OnWrite, shared_from_this()));
    }

    void OnWrite(beast::error_code ec, size_t) {
        // Popping must wait until now, because the write's buffer points into the string that the
        // front entry keeps alive.
        queue_.pop_front();
        if (ec) {
            queue_.clear();
            Forget();
            return;
        }
        if (!queue_.empty()) Write();
    }

    void Forget() {
        auto it = hub_->live.find(key_);
        // The key alone is not enough: a newer connection may hold it by now, and erasing that one
        // would cut a working game off from messages. The test also makes a second call, from the
        // read after the write or the reverse, harmless.
        if (it != hub_->live.end() && it->second.get() == this) {
            hub_->live.erase(it);
            hub_->Release(client_);
        }
    }

    websocket::stream<beast::tcp_stream> ws_;
    std::shared_ptr<Hub> hub_;
    std::string key_, client_;
    RawRequest request_;
    std::function<void(int)> logOutcome_;
    beast::flat_buffer buffer_;
    std::deque<std::shared_ptr<const std::string>> queue_;
    bool closing_ = false;
};

Response Unauthorized(std::string_view reason) {
    Response r = Response::Error(401, reason);
    r.headers.emplace_back("WWW-Authenticate", "Bearer");
    return r;
}
}  // namespace

MessagingModule::MessagingModule() : hub_(std::make_shared<Hub>()) {}
MessagingModule::~MessagingModule() = default;

void MessagingModule::Open(ServiceContext& context) {
    // The table must exist before the statements below are prepared, since SQLite resolves table
    // names at that point.
    context.store.Schema(
        "CREATE TABLE IF NOT EXISTS messaging_tokens (token_hash BLOB PRIMARY KEY, created_at INTEGER NOT "
        "NULL);");
    insert_ = context.store.Prepare("INSERT INTO messaging_tokens (token_hash, created_at) VALUES (?1, ?2)");
    find_ = context.store.Prepare("SELECT 1 FROM messaging_tokens WHERE token_hash = ?1");
    remove_ = context.store.Prepare("DELETE FROM messaging_tokens WHERE token_hash = ?1");
    hub_->idle = context.options.messagingIdleTimeout;
    hub_->maxSockets = context.options.messagingMaxSockets;
    hub_->maxPerClient = context.options.maxConnectionsPerClient;

    auto known = [this](const std::string& key) {
        find_->BindBlob(1, key.data(), key.size());
        bool found = find_->Step();
        // Resetting makes the shared statement ready for the next lookup and ends the read it had
        // open.
        find_->Reset();
        return found;
    };
    std::shared_ptr<Hub> hub = hub_;
    const Logger& log = context.log;
    Store& store = context.store;

    context.router.Post("/messaging/v1/tokens", [this](Request&) {
        if (!CryptoReady()) return Response::Error(503, "no randomness for tokens");
        std::string token = NewToken();
        std::string key = HashKey(token);
        insert_->BindBlob(1, key.data(), key.size()).Bind(2, NowSeconds()).Run();
        // This answer is the one time the token is shown; the table keeps its hash, from which it
        // cannot be read back.
        return Response::MakeJson(200, Json{{"token", token}});
    });

    context.router.Add(http::verb::delete_, "/messaging/v1/tokens", [this, hub, &store](Request& r) {
        std::string_view token = r.BearerToken();
        if (token.empty()) return Unauthorized("messaging token required");
        if (!LooksLikeToken(token)) return Unauthorized("messaging token malformed");
        std::string key = HashKey(token);
        remove_->BindBlob(1, key.data(), key.size()).Run();
        // Changes must be read before another statement runs on the store. A well-formed token
        // that is not in the table gets 200 with "deleted": false, not a 401.
        bool deleted = store.Changes() > 0;
        // The entry is removed at once rather than when the close finishes, so later messages skip
        // it. Release comes before erase because it needs the client held by that entry's socket.
        if (auto it = hub->live.find(key); it != hub->live.end()) {
            it->second->Close({websocket::close_code::policy_error, "token deleted"});
            hub->Release(it->second->client());
            hub->live.erase(it);
        }
        return Response::MakeJson(200, Json{{"deleted", deleted}});
    });

    context.router.Get("/messaging/v1/connect", [hub, known](Request& r) {
        if (!r.upgrade) {
            Response res = Response::Error(426, "this route takes a WebSocket upgrade");
            res.headers.emplace_back("Upgrade", "websocket");
            return res;
        }
        std::string_view token = r.BearerToken();
        if (token.empty()) return Unauthorized("messaging token required");
        std::string key = HashKey(token);
        if (!LooksLikeToken(token) || !known(key)) return Unauthorized("unknown messaging token");
        if (hub->stopped) return Response::Error(503, "stopping");
        // Refusing here answers with a plain 503 before any upgrade. A token that is already live
        // skips the check, since its new socket will replace the old one; OnAccept makes the final
        // decision.
        if (!hub->live.count(key)) {
            auto mine = hub->perClient.find(r.client);
            if (hub->live.size() >= hub->maxSockets ||
                (mine != hub->perClient.end() && mine->second >= hub->maxPerClient))
                return Response::Error(503, "too many messaging connections");
        }
        // The callback runs after this handler has returned, so it holds its own copies of the
        // key, the client and the log function instead of referring to the request.
        r.upgrade->adopt = [hub, key, client = r.client, log = r.upgrade->logOutcome](
                               beast::tcp_stream&& stream, RawRequest&& request) {
            std::make_shared<GameSocket>(std::move(stream), hub, key, client)
                ->Accept(std::move(request), log);
        };
        return Response{};
    });

    std::string adminKey = context.options.adminKey;
    context.router.Post("/messaging/v1/messages", [hub, known, adminKey, &log](Request& r) {
        if (!MessagingAdminAllowed(r.client, r.BearerToken(), adminKey))
            return Response::Error(403, adminKey.empty() ? "sending messages is for loopback only"
                                                         : "sending messages needs the admin key");
        Response refusal;
        auto body = JsonBody(r, &refusal);
        if (!body) return refusal;
        std::string frame, why;
        if (!BuildMessageFrame(*body, &frame, &why)) return Response::Error(400, why);
        // All receiving games share this one string, so a broadcast does not copy the frame for
        // each queue.
        auto shared = std::make_shared<const std::string>(std::move(frame));
        int delivered = 0;
        if (auto t = body->find("token"); t != body->end()) {
            std::string key = HashKey(t->get<std::string>());
            if (!known(key)) return Response::Error(404, "unknown messaging token");
            // A known token whose game is not connected, or whose queue is full, still gets 200,
            // with "delivered": 0. The count tells how many games had the frame queued, not how
            // many received it.
            if (auto it = hub->live.find(key); it != hub->live.end() && it->second->Send(shared))
                delivered = 1;
        } else {
            // Send never erases from live, even when it drops a slow game; that happens later in
            // the socket's own handlers, so the loop's iterators stay valid.
            for (auto& [key, socket] : hub->live)
                if (socket->Send(shared)) ++delivered;
        }
        log.Info("messaging: a message went to {} game(s)", delivered);
        return Response::MakeJson(200, Json{{"delivered", delivered}});
    });
}

void MessagingModule::Stop() {
    // The flag goes up first so that a handshake still under way ends in OnAccept with a close
    // instead of joining the Hub. The map is moved out before closing, so each socket's later
    // Forget finds nothing to remove. Closing is only started here, not waited for.
    hub_->stopped = true;
    auto live = std::move(hub_->live);
    hub_->live.clear();
    hub_->perClient.clear();
    for (auto& [key, socket] : live) socket->Close(websocket::close_code::going_away);
}

}  // namespace services
