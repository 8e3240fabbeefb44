/*
 * Performs blocking HTTP/1.1 requests over plain or TLS sockets, keeping at most one idle
 * connection for the next request to the same server. Perform checks the request and follows
 * redirects; each hop goes through RoundTrip, which reuses or opens a connection, and Exchange,
 * which sends and parses. Asynchronous socket operations are waited for in Drive, which enforces
 * the deadline and asks the progress callback whether to go on. Request, deadline and counters are
 * members shared by these steps, so calls on one client must not overlap.
 */
#include "engine/web/HttpClient.h"

#include <fmt/format.h>
#include <netdb.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/web/OpenSsl.h"

namespace engine {

namespace {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using ErrorCode = boost::system::error_code;
using Failure = HttpClient::Failure;

// How often a wait looks at the progress callback: short enough that a worker told to stop ends
// its transfer at once, long enough to cost nothing.
constexpr auto kSlice = std::chrono::milliseconds(20);
// 65536 bytes, given to the parser as its header limit; the read buffer below may hold twice that,
// 131072.
constexpr uint32_t kMaxHeaderBytes = 64 * 1024;
// The parser keeps a chunk's size line and the trailer in the read buffer until their line ends, and
// nothing else bounds them: without a cap, a server that never ends a chunk extension fills memory
// until the deadline. A header takes at most kMaxHeaderBytes; body bytes leave the buffer as they come.
constexpr size_t kMaxBufferedBytes = 2 * kMaxHeaderBytes;

// ASCII only and independent of the locale, which is what header names and URL schemes need.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameText(std::string_view a, std::string_view b) {
    // The length test also keeps b[i] in range in the loop.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool StartsWithText(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

// The parts of one URL, filled by ParseAddress. `host` is for lookup and certificate checks,
// `authority` is what the server is told.
struct Address {
    bool tls = false;
    std::string host;  // an IPv6 address without its brackets
    uint16_t port = 0;
    std::string target;     // path and query, at least "/"
    std::string authority;  // the Host header: the host (bracketed for IPv6) and any port given
    // Names the server a kept connection leads to. The TLS flag is part of it, so a plain
    // connection is never taken for a secure one on the same port.
    std::string Key() const { return fmt::format("{}|{}|{}", tls, host, port); }
    std::string Origin() const { return std::string(tls ? "https://" : "http://") += authority; }
    std::string Where() const {
        // A colon inside the host means an IPv6 address, which needs its brackets back to stay
        // apart from the port.
        return host.find(':') != std::string::npos ? fmt::format("[{}]:{}", host, port)
                                                   : fmt::format("{}:{}", host, port);
    }
};

// Splits a URL into `out`, or returns false with the reason in `why`; `out` may be partly filled
// by then. The pieces are cut from left to right: scheme, authority, port, target.
bool ParseAddress(const std::string& url, Address* out, std::string* why) {
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) {
            *why = "the address holds a blank or a control character";
            return false;
        }
    // Index of the first character after the scheme's slashes.
    size_t rest;
    if (StartsWithText(url, "http://")) {
        out->tls = false;
        rest = 7;
    } else if (StartsWithText(url, "https://")) {
        out->tls = true;
        rest = 8;
    } else {
        *why = fmt::format("not an http or https address: {}", url.substr(0, 200));
        return false;
    }
    // The authority ends at the first slash, question mark or hash, so an @ or a colon further on
    // belongs to the target and is not looked at below.
    size_t end = url.find_first_of("/?#", rest);
    if (end == std::string::npos) end = url.size();
    std::string authority = url.substr(rest, end - rest);
    if (authority.find('@') != std::string::npos) {
        *why = "addresses with a user name are not supported";
        return false;
    }
    std::string port;
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        // After the closing bracket only the end or a colon may follow.
        if (close == std::string::npos || (close + 1 < authority.size() && authority[close + 1] != ':')) {
            *why = "the address has a broken IPv6 host";
            return false;
        }
        out->host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) port = authority.substr(close + 2);
    } else {
        size_t colon = authority.find(':');
        // With no colon, substr gets npos as its length and takes the whole authority.
        out->host = authority.substr(0, colon);
        if (colon != std::string::npos) port = authority.substr(colon + 1);
    }
    if (out->host.empty()) {
        *why = "the address has no host";
        return false;
    }
    out->port = out->tls ? 443 : 80;
    if (!port.empty()) {
        // Five digits at most keep stoul from overflowing or throwing; anything else becomes 0 and
        // is refused below. 99999 passes here and fails the 65535 test.
        unsigned long n = port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos
                              ? std::stoul(port)
                              : 0;
        if (n == 0 || n > 65535) {
            *why = "the address has a bad port";
            return false;
        }
        out->port = static_cast<uint16_t>(n);
    }
    out->authority = authority;
    // A default port is left out of the Host header: for h:443 over https the length is 5 - 3 - 1
    // = 1, leaving h.
    if (!port.empty() && out->port == (out->tls ? 443 : 80))
        out->authority.resize(authority.size() - port.size() - 1);
    std::string target = url.substr(end);
    // The fragment is for the client alone and is not sent. A URL with only a query, such as h?q,
    // gets the target /?q.
    target = target.substr(0, target.find('#'));
    if (target.empty() || target[0] != '/') target.insert(0, "/");
    out->target = std::move(target);
    return true;
}

// Where a Location header points, as a whole address; schemes other than http(s) are left for
// ParseAddress to refuse.
std::string ResolveLocation(const Address& from, const std::string& location) {
    // A colon ahead of any slash, question mark or hash ends a scheme, so the location is already
    // whole. In a/b:c the slash comes first, so that one is relative.
    size_t colon = location.find(':');
    size_t stop = location.find_first_of("/?#");
    if (colon != std::string::npos && colon > 0 && (stop == std::string::npos || colon < stop))
        return location;
    if (location.rfind("//", 0) == 0) return std::string(from.tls ? "https:" : "http:") += location;
    if (!location.empty() && location[0] == '/') return from.Origin() += location;
    std::string path = from.target.substr(0, from.target.find('?'));
    if (!location.empty() && location[0] == '?') return from.Origin() += path += location;
    // A relative path replaces what follows the last slash: from /a/b?x=1, the location c gives
    // /a/c.
    return from.Origin() += path.substr(0, path.rfind('/') + 1) += location;
}

bool HeaderSafe(const std::string& s) {
    // The explicit length 3 keeps the NUL in the search set; as a plain C string the set would end
    // before it. A line break in a header value would start a new header line.
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

// A name lookup on a thread of its own, so a stuck resolver never holds a worker past its deadline
// or its stop: the thread finishes alone, and its result is dropped if nobody waits any more.
struct Lookup {
    // Guards the fields below. Both threads own the Lookup through a shared_ptr, so whichever
    // finishes last frees it.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int rc = 0;
    std::vector<tcp::endpoint> endpoints;
};

// One socket to one server, with the bytes read from it but not yet parsed. Exactly one of `plain`
// and `secure` is set before use, and Socket relies on that.
struct Connection {
    std::string key;
    std::unique_ptr<tcp::socket> plain;
    std::unique_ptr<ssl::stream<tcp::socket>> secure;
    boost::beast::flat_buffer buffer{kMaxBufferedBytes};
    bool nameRefused = false;  // the certificate was trusted but is not for the host asked for

    tcp::socket& Socket() { return secure ? secure->next_layer() : *plain; }
    void Close() {
        ErrorCode ignored;
        // The error_code overload keeps close from throwing; there is nothing to do about a failed
        // close.
        Socket().close(ignored);
    }
    template <class F>
    void With(F&& f) {
        if (secure)
            f(*secure);
        else
            f(*plain);
    }
    // False when the server closed its end (or sent something nobody asked for) while it was kept.
    bool StillOpen() {
        if (!Socket().is_open()) return false;
        // An idle connection owes us no bytes, so with a zero timeout poll should report nothing.
        // Data, a hang-up or a poll error all give a nonzero result and rule out reuse.
        pollfd p{Socket().native_handle(), POLLIN, 0};
        return ::poll(&p, 1, 0) == 0;
    }
};

// What Exchange takes from the parser. `status` is set as soon as a header is read, so it can be
// filled even when the exchange then fails.
struct Answer {
    int status = 0;
    std::string body;
    std::string location;
    bool keepAlive = false;
};

}  // namespace

// The client's working state and steps, kept out of the header so that users of it do not pull in
// Asio and OpenSSL.
struct HttpClient::Impl {
    // Declared before `kept`, and so destroyed after it: a socket must not outlive its io_context.
    asio::io_context io{1};
    std::unique_ptr<ssl::context> tls;  // made for the first https request
    std::unique_ptr<Connection> kept;

    // One Perform's state.
    const Request* request = nullptr;
    // Set once per call and shared by all redirects and retries within it.
    Clock::time_point deadline;
    long long received = 0;
    // -1 until a header with a Content-Length is read; chunked answers leave it there.
    long long total = -1;

    // Without a callback nothing can stop the transfer but the deadline.
    bool Continue() { return !request->progress || request->progress(received, total); }

    // Runs the event loop until `done`. When `until` passes or the progress callback says stop, the
    // connection is closed, which ends the operation under way at once; the reason is returned.
    Failure Drive(const bool& done, Clock::time_point until, Connection* c) {
        Failure why = Failure::None;
        // The loop goes on after a timeout or stop until the handler has run. Handlers write to
        // `done` and `ec` on the caller's stack, so returning with one pending would let it write
        // into a dead frame.
        while (!done) {
            auto now = Clock::now();
            if (why == Failure::None) {
                if (now >= until)
                    why = Failure::Timeout;
                else if (!Continue())
                    why = Failure::Aborted;
                // Runs once, since `why` is set from then on. Closing makes the pending operation
                // finish with an error, and its handler sets `done`.
                if (why != Failure::None && c) c->Close();
            }
            // run_for leaves the context stopped when it runs out of work, and a stopped context
            // would return at once without running anything.
            if (io.stopped()) io.restart();
            auto wait =
                why != Failure::None ? std::chrono::duration_cast<Clock::duration>(kSlice) : until - now;
            // With a callback, waits are cut to 20 ms so it is asked about 50 times a second;
            // without one the loop sleeps up to a second, and a finished operation still ends the
            // wait early.
            if (request->progress && wait > kSlice) wait = kSlice;
            wait = std::min<Clock::duration>(wait, std::chrono::seconds(1));  // no overflow when unlimited
            io.run_for(wait);
        }
        return why;
    }

    Failure Resolve(const Address& a, Clock::time_point until, long long limitMs,
                    std::vector<tcp::endpoint>* out, std::string* error) {
        ErrorCode ec;
        // An address literal needs no lookup, and so no thread.
        auto literal = asio::ip::make_address(a.host, ec);
        if (!ec) {
            out->emplace_back(literal, a.port);
            return Failure::None;
        }
        auto lookup = std::make_shared<Lookup>();
        // The thread gets copies and a share of the Lookup, nothing of this object or stack frame:
        // it is detached and may still run after Resolve has returned or the client is gone.
        std::thread([lookup, host = a.host, port = std::to_string(a.port)] {
            addrinfo hints{};
            // Both IPv4 and IPv6 results are wanted; Connect tries them in the order given.
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
            std::vector<tcp::endpoint> endpoints;
            for (addrinfo* i = rc == 0 ? found : nullptr; i; i = i->ai_next) {
                tcp::endpoint e;
                // Skips an address that would not fit the endpoint's storage, which the memcpy
                // below writes into.
                if (i->ai_addrlen > e.capacity()) continue;
                std::memcpy(e.data(), i->ai_addr, i->ai_addrlen);
                e.resize(i->ai_addrlen);
                endpoints.push_back(e);
            }
            if (found) ::freeaddrinfo(found);
            std::lock_guard lock(lookup->mutex);
            lookup->rc = rc;
            lookup->endpoints = std::move(endpoints);
            // Set under the lock together with the results, so the waiting side never sees it true
            // with the endpoints still missing.
            lookup->finished = true;
            lookup->done.notify_all();
        }).detach();
        std::unique_lock lock(lookup->mutex);
        while (!lookup->finished) {
            auto now = Clock::now();
            if (now >= until) {
                *error = fmt::format("finding {} took longer than {} ms", a.host, limitMs);
                return Failure::Timeout;
            }
            if (!Continue()) {
                *error = "request aborted";
                return Failure::Aborted;
            }
            // Wakes at least every 20 ms to look at the deadline and the callback. A spurious
            // wake-up does no harm, as the loop tests `finished` again.
            lookup->done.wait_for(lock, std::min<Clock::duration>(until - now, kSlice));
        }
        // A lookup can succeed and still leave no usable endpoint; rc is 0 then, and the text says
        // "no address".
        if (lookup->rc != 0 || lookup->endpoints.empty()) {
            *error = fmt::format("could not find the host {}: {}", a.host,
                                 lookup->rc ? ::gai_strerror(lookup->rc) : "no address");
            return Failure::Connect;
        }
        *out = std::move(lookup->endpoints);
        return Failure::None;
    }

    Failure MakeTlsContext(std::string* error) {
        // One context serves all connections of this client, so the certificate paths are set up
        // once. It is stored only when complete: after a failure the next https connection tries
        // again.
        if (tls) return Failure::None;
        std::string why;
        if (!LoadOpenSsl(&why)) {
            *error = fmt::format("https is not available: {}", why);
            return Failure::Tls;
        }
        ErrorCode ec;
        auto ctx = std::make_unique<ssl::context>(ssl::context::tls_client);
        ctx->set_default_verify_paths(ec);
        if (ec) {
            *error = fmt::format("the system's trusted certificates could not be read: {}", ec.message());
            return Failure::Tls;
        }
        // Servers that offer nothing newer than TLS 1.1 fail the handshake.
        SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_2_VERSION);
        tls = std::move(ctx);
        return Failure::None;
    }

    // Looks up the host, connects and, for https, shakes hands, all against one time limit. `out`
    // is set only on success; on other paths the half-made connection is destroyed on return.
    Failure Connect(const Address& a, std::unique_ptr<Connection>* out, std::string* error) {
        auto start = Clock::now();
        auto until = deadline;
        if (request->connectTimeoutMs > 0)
            until = std::min(until, start + std::chrono::milliseconds(request->connectTimeoutMs));
        // The limit that runs out may be what is left of the whole exchange, not the connect's own.
        long long limitMs = std::chrono::duration_cast<std::chrono::milliseconds>(until - start).count();
        auto timedOut = [&] {
            *error = fmt::format("connecting to {} took longer than {} ms", a.Where(), limitMs);
            return Failure::Timeout;
        };
        std::vector<tcp::endpoint> endpoints;
        if (Failure f = Resolve(a, until, limitMs, &endpoints, error); f != Failure::None) return f;
        auto c = std::make_unique<Connection>();
        c->key = a.Key();
        if (a.tls) {
            if (Failure f = MakeTlsContext(error); f != Failure::None) return f;
            // The stream refers to the context, which is why MakeTlsContext has to succeed first.
            c->secure = std::make_unique<ssl::stream<tcp::socket>>(io, *tls);
            ErrorCode notLiteral;
            // Asked only for its error: set means the host is a name, clear means an address
            // literal.
            asio::ip::make_address(a.host, notLiteral);
            // Servers pick their certificate by the name asked for; an address literal is no name.
            if (notLiteral && !SSL_set_tlsext_host_name(c->secure->native_handle(), a.host.c_str())) {
                *error = fmt::format("the host name {} cannot be sent for TLS", a.host);
                return Failure::Tls;
            }
            // A client stream does not insist on a valid certificate by default; with this, a
            // refused one ends the handshake.
            c->secure->set_verify_mode(ssl::verify_peer);
            // OpenSSL reports a refusal by this check only as "unspecified": note it to say why.
            c->secure->set_verify_callback(
                [check = ssl::host_name_verification(a.host), nameRefused = &c->nameRefused](
                    bool preverified, ssl::verify_context& ctx) {
                    bool ok = check(preverified, ctx);
                    // The pointer stays good when the unique_ptr is moved, because the Connection
                    // itself stays where it is on the heap. It is set only when the chain was
                    // accepted and the name alone failed.
                    if (preverified && !ok) *nameRefused = true;
                    return ok;
                });
        } else {
            c->plain = std::make_unique<tcp::socket>(io);
        }
        bool done = false;
        ErrorCode ec;
        // Tries the endpoints one after another and reports the last error if none accepts.
        asio::async_connect(c->Socket(), endpoints, [&](ErrorCode e, const tcp::endpoint&) {
            ec = e;
            done = true;
        });
        Failure why = Drive(done, until, c.get());
        if (why == Failure::Timeout) return timedOut();
        if (why == Failure::Aborted) {
            *error = "request aborted";
            return why;
        }
        if (ec) {
            *error = fmt::format("could not connect to {}: {}", a.Where(), ec.message());
            // A refusal is told apart because it means the host was reached but nothing accepts on
            // that port.
            return ec == asio::error::connection_refused ? Failure::Refused : Failure::Connect;
        }
        // Sends small requests without waiting to fill a packet. A failure here is ignored: a
        // handshake overwrites `ec`, and a plain connection does not read it again.
        c->Socket().set_option(tcp::no_delay(true), ec);
        if (c->secure) {
            done = false;
            c->secure->async_handshake(ssl::stream_base::client, [&](ErrorCode e) {
                ec = e;
                done = true;
            });
            why = Drive(done, until, c.get());
            if (why == Failure::Timeout) return timedOut();
            if (why == Failure::Aborted) {
                *error = "request aborted";
                return why;
            }
            if (ec) {
                // The most telling reason wins: a wrong name, then OpenSSL's verdict on the chain,
                // then the plain error of the handshake.
                long verify = SSL_get_verify_result(c->secure->native_handle());
                std::string detail = c->nameRefused ? fmt::format("the certificate is not for {}", a.host)
                                     : verify != X509_V_OK ? X509_verify_cert_error_string(verify)
                                                           : ec.message();
                *error = fmt::format("TLS with {} failed: {}", a.Where(), detail);
                return Failure::Tls;
            }
        }
        *out = std::move(c);
        return Failure::None;
    }

    // Sends `message` and reads the answer. *anyByte says whether anything of an answer came.
    Failure Exchange(Connection& c, const Address& a, const http::request<http::string_body>& message,
                     Answer* answer, bool* anyByte, std::string* error) {
        *anyByte = false;
        // A retry or redirect starts counting afresh, so the callback can see the count fall back
        // to 0.
        received = 0;
        total = -1;
        bool done = false;
        ErrorCode ec;
        c.With([&](auto& stream) {
            // The operation keeps a reference to `message`, which lives in Perform's frame until
            // after Drive has returned.
            http::async_write(stream, message, [&](ErrorCode e, size_t) {
                ec = e;
                done = true;
            });
        });
        Failure why = Drive(done, deadline, &c);
        // With `why` set, `ec` only tells of our own close, so that case skips the loop below and
        // is reported at the end.
        if (why == Failure::None && ec) {
            *error = fmt::format("could not send the request to {}: {}", a.Where(), ec.message());
            return Failure::NoAnswer;
        }
        std::optional<http::response_parser<http::string_body>> parser;
        bool headerChecked = false;
        auto fresh = [&] {
            // A parser reads a single message, so each interim answer needs a new one with its
            // limits set again.
            parser.emplace();
            parser->header_limit(kMaxHeaderBytes);
            parser->body_limit(request->maxBodyBytes);
            // An answer to HEAD may state a Content-Length but carries no body; without this the
            // parser would wait for bytes that never come.
            if (message.method() == http::verb::head) parser->skip(true);
            headerChecked = false;
        };
        fresh();
        while (why == Failure::None) {
            done = false;
            c.With([&](auto& stream) {
                http::async_read_some(stream, c.buffer, *parser, [&](ErrorCode e, size_t) {
                    ec = e;
                    done = true;
                });
            });
            why = Drive(done, deadline, &c);
            *anyByte = *anyByte || parser->got_some();
            // Leaves for the timeout and abort texts after the loop; `ec` holds the error of the
            // closed socket and says nothing of the server.
            if (why != Failure::None) break;
            if (parser->is_header_done() && !headerChecked) {
                // Once per message, as soon as the header is whole, so an answer in an unusable
                // encoding is refused before its body is read to the end.
                headerChecked = true;
                auto& head = parser->get();
                answer->status = static_cast<int>(head.result_int());
                auto coding = head[http::field::content_encoding];
                if (!coding.empty() && !SameText(coding, "identity")) {
                    *error = fmt::format("the answer from {} is encoded as \"{}\", which was not asked for",
                                         a.Where(), std::string(coding.substr(0, 40)));
                    return Failure::Encoding;
                }
                auto transfer = head[http::field::transfer_encoding];
                if (!transfer.empty() && !SameText(transfer, "chunked") && !SameText(transfer, "identity")) {
                    *error = fmt::format("the answer from {} is sent as \"{}\", which is not supported",
                                         a.Where(), std::string(transfer.substr(0, 40)));
                    return Failure::Encoding;
                }
                if (auto length = parser->content_length()) total = static_cast<long long>(*length);
            }
            if (ec) {
                // The order matters: the parser's own limits come first, then the cases by how far
                // the answer got, from no byte at all, through a broken header, to a cut-off body.
                if (ec == http::error::body_limit) {
                    *error = fmt::format("the answer is larger than {} bytes", request->maxBodyBytes);
                    return Failure::TooBig;
                }
                if (ec == http::error::buffer_overflow) {
                    *error =
                        fmt::format("the answer from {} has a chunk line or trailer longer than {} bytes",
                                    a.Where(), kMaxBufferedBytes);
                    return Failure::BrokenBody;
                }
                if (!*anyByte) {
                    *error = fmt::format("{} closed the connection without answering ({})", a.Where(),
                                         ec.message());
                    // RoundTrip may repeat the request after this result, but only on a reused
                    // connection.
                    return Failure::NoAnswer;
                }
                if (!parser->is_header_done()) {
                    *error = fmt::format("the answer from {} is not HTTP: {}", a.Where(), ec.message());
                    return Failure::Malformed;
                }
                *error = fmt::format("the answer from {} is incomplete: {}", a.Where(), ec.message());
                return Failure::BrokenBody;
            }
            // Counts body bytes only, which matches `total`; the callback sees the new figure
            // during the next read.
            received = static_cast<long long>(parser->get().body().size());
            if (!parser->is_done()) continue;
            int status = static_cast<int>(parser->get().result_int());
            if (status >= 100 && status < 200) {  // an interim answer: the real one follows
                // Bytes of the real answer that came along with the interim one stay in c.buffer
                // and go to the new parser.
                fresh();
                continue;
            }
            answer->status = status;
            answer->keepAlive = parser->keep_alive();
            // Copied to a string, as the parser's view would dangle once this function returns.
            answer->location = std::string(parser->get()[http::field::location]);
            answer->body = std::move(parser->get().body());
            return Failure::None;
        }
        // Reached only with Timeout or Aborted, since other outcomes return from inside.
        if (why == Failure::Aborted) {
            *error = "request aborted";
        } else {
            *error = fmt::format("no whole answer from {} within {} ms", a.Where(), request->totalTimeoutMs);
        }
        return why;
    }

    // One request and its answer, on the kept connection when it leads to the same server. A kept
    // connection that the server dropped before answering is replaced once by a new one.
    Failure RoundTrip(const Address& a, const http::request<http::string_body>& message, Answer* answer,
                      std::string* error) {
        // Taken out of `kept` first, so on an early return or exception the connection closes by
        // itself. Only the success path below puts one back.
        std::unique_ptr<Connection> c = std::move(kept);
        if (c && (c->key != a.Key() || !c->StillOpen())) c.reset();
        bool reused = c != nullptr;
        for (;;) {
            if (!c)
                if (Failure f = Connect(a, &c, error); f != Failure::None) return f;
            bool anyByte = false;
            *answer = Answer{};
            Failure f = Exchange(*c, a, message, answer, &anyByte, error);
            // A server may close an idle connection just as the request goes out. Clearing
            // `reused` allows this retry once: a second NoAnswer, now on a fresh connection, is
            // returned.
            if (f == Failure::NoAnswer && reused && !anyByte) {
                reused = false;
                c.reset();
                error->clear();  // the answer on the new connection speaks for itself
                continue;
            }
            // Left-over bytes in the buffer would be read as the start of the next answer, so such
            // a connection is dropped.
            if (f == Failure::None && answer->keepAlive && c->buffer.size() == 0) kept = std::move(c);
            return f;
        }
    }

    // Opens a connection ahead of the first request and leaves it in `kept`, where RoundTrip finds
    // it by key.
    Failure Preconnect(const Request& r, std::string* error) {
        request = &r;
        deadline = Clock::now() + std::chrono::milliseconds(r.connectTimeoutMs);
        Address a;
        if (!ParseAddress(r.url, &a, error)) return Failure::BadRequest;
        // Already connected to that server: nothing is sent, and the call succeeds.
        if (kept && kept->key == a.Key() && kept->StillOpen()) return Failure::None;
        kept.reset();
        std::unique_ptr<Connection> c;
        if (Failure f = Connect(a, &c, error); f != Failure::None) return f;
        kept = std::move(c);
        return Failure::None;
    }

    Response Perform(const Request& r) {
        request = &r;
        // Zero or less means no limit; Drive and Connect compare against max() without special
        // cases.
        deadline = r.totalTimeoutMs > 0 ? Clock::now() + std::chrono::milliseconds(r.totalTimeoutMs)
                                        : Clock::time_point::max();
        Response out;
        for (const auto& [name, value] : r.headers)
            if (!HeaderSafe(name) || !HeaderSafe(value) || name.empty()) {
                out.failure = Failure::BadRequest;
                out.error = "a request header holds a line break";
                return out;
            }
        // The method starts the request line, where a blank or line break would split it.
        if (r.method.empty() || r.method.find_first_of(" \t\r\n") != std::string::npos) {
            out.failure = Failure::BadRequest;
            out.error = "the request has no method";
            return out;
        }
        // Copies, because a redirect may rewrite all three while the caller's request stays as it
        // is.
        std::string url = r.url, method = r.method, body = r.body;
        bool dropCredentials = false;
        std::string firstHost;
        for (int hop = 0;; ++hop) {
            Address a;
            std::string why;
            if (!ParseAddress(url, &a, &why)) {
                // The first address comes from the caller, later ones from a server, so the same
                // parse error is reported differently.
                out.failure = hop ? Failure::Redirects : Failure::BadRequest;
                out.error = hop ? fmt::format("refused a redirect: {}", why) : why;
                return out;
            }
            if (hop == 0) firstHost = a.host;
            // Stays set once a hop has left the first host, even if a later one leads back to it.
            dropCredentials = dropCredentials || !SameText(a.host, firstHost);
            // 11 is Beast's notation for HTTP/1.1. The verb is only a placeholder until
            // method_string sets the real one.
            http::request<http::string_body> message{http::verb::get, a.target, 11};
            message.method_string(method);
            message.set(http::field::host, a.authority);
            bool accept = false;
            for (const auto& [name, value] : r.headers) {
                // Credentials meant for one server are not handed to another that it redirects to.
                if (dropCredentials && (SameText(name, "Authorization") || SameText(name, "Cookie")))
                    continue;
                accept = accept || SameText(name, "Accept");
                message.insert(name, value);
            }
            if (!accept) message.set(http::field::accept, "*/*");
            message.body() = body;
            // Works out Content-Length from the method and body, so it has to come after both are
            // set.
            message.prepare_payload();
            Answer answer;
            out.failure = RoundTrip(a, message, &answer, &out.error);
            out.status = answer.status;
            if (out.failure != Failure::None) return out;
            bool redirect = answer.status == 301 || answer.status == 302 || answer.status == 303 ||
                            answer.status == 307 || answer.status == 308;
            // With maxRedirects at 0 the redirect itself is the result, with its status and body.
            // So is one without a Location.
            if (!redirect || r.maxRedirects <= 0 || answer.location.empty()) {
                out.body = std::move(answer.body);
                return out;
            }
            // With maxRedirects 2, hops 0, 1 and 2 are sent, and a redirect in answer to hop 2
            // fails here.
            if (hop >= r.maxRedirects) {
                out.failure = Failure::Redirects;
                out.error = fmt::format("more than {} redirects", r.maxRedirects);
                return out;
            }
            // Resolved against the address just asked, not the first one, so relative locations
            // work along a chain.
            url = ResolveLocation(a, answer.location);
            // As browsers do: a 303, and a 301 or 302 after a POST, is followed with a plain GET.
            if ((answer.status == 303 && !SameText(method, "HEAD")) ||
                ((answer.status == 301 || answer.status == 302) && SameText(method, "POST"))) {
                // Changes the following hops too. A 307 or 308 skips this and repeats the method
                // and body.
                method = "GET";
                body.clear();
            }
        }
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete; unique_ptr could not delete it from the header.
HttpClient::~HttpClient() = default;

bool HttpClient::Preconnect(const std::string& url, long connectTimeoutMs, std::string* why,
                            std::function<bool()> keepGoing) {
    Request r;
    r.url = url;
    r.connectTimeoutMs = connectTimeoutMs > 0 ? connectTimeoutMs : 5000;
    // Capturing by reference is enough, as `r` and the callback are both gone from use when this
    // function returns.
    if (keepGoing) r.progress = [&keepGoing](long long, long long) { return keepGoing(); };
    std::string error;
    bool ok = false;
    try {
        ok = impl_->Preconnect(r, &error) == Failure::None;
    } catch (const std::exception& e) {  // out of sockets or memory
        error = e.what();
    }
    if (!ok) impl_->kept.reset();
    // It pointed at the local `r`, which ends with this call.
    impl_->request = nullptr;
    // Written on success too, when it is normally empty, so old text does not linger.
    if (why) *why = error;
    return ok;
}

HttpClient::Response HttpClient::Perform(const Request& request) {
    try {
        Response r = impl_->Perform(request);
        // After a failure the next request starts on a new connection.
        if (!r.ok()) impl_->kept.reset();
        return r;
    } catch (const std::exception& e) {  // out of sockets or memory: a failed request, not a crash
        // An exception can interrupt any step, so no connection is carried over from it.
        impl_->kept.reset();
        Response r;
        r.failure = Failure::Connect;
        r.error = fmt::format("the request could not be made: {}", e.what());
        return r;
    }
}

}  // namespace engine
