/*
 * Implements command-line operations that return a process-style status: 0 for success, 1 for a
 * failure while working, 2 for a bad argument. The event and advert functions open services.db in
 * the data folder directly, while SendMessage talks to a running server over HTTP. Results go to
 * out and complaints to err, so the two can be redirected separately. ReadAdminKey yields a key of
 * the kind OutgoingMessage carries, but SendMessage does not call it.
 */
#include "server/Tools.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <vector>

#include "server/AdsModule.h"
#include "server/Json.h"
#include "server/Store.h"

namespace services {

namespace {
std::string UtcText(int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // gmtime_r fills the caller's tm, with no shared static buffer. Second 0 becomes
    // "1970-01-01T00:00:00Z", 20 characters, which fits buf with its terminator.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}
}  // namespace

int ListEvents(const std::string& dataDir, int limit, std::ostream& out, std::ostream& err) {
    auto path = std::filesystem::path(dataDir) / "services.db";
    // Opening a Store is also how SetAdOutcome creates one, so a listing looks for the file first
    // and reports a mistyped folder as an error.
    if (!std::filesystem::exists(path)) {
        err << "tallowen-services: no store in " << dataDir << "\n";
        return 1;
    }
    try {
        Store store(path.string());
        // The table may be absent from an otherwise good store. Preparing the query below would
        // then fail, so this case is answered as an empty list with status 0.
        Statement exists(store.handle(),
                         "SELECT 1 FROM sqlite_master WHERE type='table' AND name='analytics_events'");
        if (!exists.Step()) {
            out << "no events\n";
            return 0;
        }
        // The inner query takes the newest rows, the outer one turns them back to oldest first.
        // With ids 1 to 5 and a limit of 2, the inner yields 5, 4 and the output is 4, 5.
        Statement q(store.handle(),
                    "SELECT received_at, player_id, name, params FROM "
                    "(SELECT * FROM analytics_events ORDER BY id DESC LIMIT ?1) ORDER BY id");
        q.Bind(1, static_cast<int64_t>(limit));
        int n = 0;
        while (q.Step()) {
            out << fmt::format("{} {} {} {}\n", UtcText(q.Int(0)), q.Text(1), q.Text(2), q.Text(3));
            ++n;
        }
        if (n == 0) out << "no events\n";
        return 0;
    } catch (const StoreError& e) {
        err << "tallowen-services: " << e.what() << "\n";
        return 1;
    }
}

int ListAds(const std::string& dataDir, std::ostream& out, std::ostream& err) {
    auto path = std::filesystem::path(dataDir) / "services.db";
    if (!std::filesystem::exists(path)) {
        err << "tallowen-services: no store in " << dataDir << "\n";
        return 1;
    }
    try {
        Store store(path.string());
        // Declared after store, so it is destroyed before the store it was made from.
        auto ads = MakeSqliteAdsStore(store);
        auto counts = ads->ImpressionCounts();
        for (const char* kind : {"interstitial", "rewarded"}) {
            // A kind without counted impressions has no entry in the map and is still printed,
            // with 0.
            int64_t n = counts.count(kind) ? counts[kind] : 0;
            out << fmt::format("{}: {}, {} impression{}\n", kind, ads->Outcome(kind), n, n == 1 ? "" : "s");
        }
        return 0;
    } catch (const StoreError& e) {
        err << "tallowen-services: " << e.what() << "\n";
        return 1;
    }
}

int SetAdOutcome(const std::string& dataDir, const std::string& kind, const std::string& outcome,
                 std::ostream& out, std::ostream& err) {
    // Both arguments are checked before the disk is touched, so a typing mistake leaves no new
    // folder or store behind.
    if (!IsAdKind(kind)) {
        err << "tallowen-services: the advert kind is interstitial or rewarded\n";
        return 2;
    }
    if (!IsAdOutcome(outcome)) {
        err << "tallowen-services: the outcome is fill, no_fill, load_error or show_failure\n";
        return 2;
    }
    try {
        std::error_code ec;
        // The overload with an error code reports failure without throwing filesystem_error, which
        // the catch below would not take.
        std::filesystem::create_directories(dataDir, ec);
        Store store((std::filesystem::path(dataDir) / "services.db").string());
        MakeSqliteAdsStore(store)->SetOutcome(kind, outcome);
        out << kind << ": " << outcome << "\n";
        return 0;
    } catch (const StoreError& e) {
        err << "tallowen-services: " << e.what() << "\n";
        return 1;
    }
}

namespace {
// "http://host:port" (port 80 when left out; a trailing slash is fine).
bool SplitHttpUrl(const std::string& url, std::string* host, std::string* port) {
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0) return false;
    std::string rest = url.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.empty() || rest.find('/') != std::string::npos) return false;
    size_t colon = rest.rfind(':');
    // An IPv6 address has colons of its own, so the port is looked for after the closing bracket.
    // "[::1]:39161" has close at 4, giving host "::1" and the port from position 6; "[::1]" alone
    // gets port 80.
    if (rest.front() == '[') {  // [::1]:39161
        size_t close = rest.find(']');
        if (close == std::string::npos) return false;
        *host = rest.substr(1, close - 1);
        if (close + 1 == rest.size()) {
            *port = "80";
            return !host->empty();
        }
        if (rest[close + 1] != ':') return false;
        *port = rest.substr(close + 2);
    } else if (colon == std::string::npos) {
        *host = rest;
        *port = "80";
    } else {
        *host = rest.substr(0, colon);
        *port = rest.substr(colon + 1);
    }
    unsigned p = 0;
    auto r = std::from_chars(port->data(), port->data() + port->size(), p);
    // The whole port text must be a number from 1 to 65535: "80x" stops before the end, "-1" does
    // not parse as unsigned, and an oversized value sets ec. host and port may already be written
    // when this returns false.
    return !host->empty() && r.ec == std::errc() && r.ptr == port->data() + port->size() && p > 0 &&
           p < 65536;
}
}  // namespace

std::string ReadAdminKey(const std::string& path, std::string* why) {
    std::ifstream in(path);
    std::string key;
    // An empty file also ends here, as getline finds no line to read.
    if (!in || !std::getline(in, key)) {
        *why = "cannot read the admin key file " + path;
        return {};
    }
    // '\r' counts as blank because getline removes only '\n', so a file with Windows line ends
    // gives the same key.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!key.empty() && blank(key.back())) key.pop_back();
    size_t start = 0;
    while (start < key.size() && blank(key[start])) ++start;
    key = key.substr(start);
    // The length is measured after trimming, so padding cannot make up the 16. Blanks inside the
    // key are kept and counted.
    if (key.size() < 16) {
        *why = "the admin key in " + path + " is shorter than 16 characters";
        return {};
    }
    return key;
}

int SendMessage(const OutgoingMessage& m, std::ostream& out, std::ostream& err) {
    namespace asio = boost::asio;
    namespace beast = boost::beast;
    namespace http = beast::http;
    std::string host, port;
    if (!SplitHttpUrl(m.server, &host, &port)) {
        err << "tallowen-services: --server wants http://HOST:PORT, such as http://127.0.0.1:39161\n";
        return 2;
    }
    Json body = Json::object();
    // A channel alone is enough to create the notification part.
    if (m.title || m.body || m.channelId) {
        Json note = {{"title", m.title.value_or("")}, {"body", m.body.value_or("")}};
        if (m.channelId) note["android"] = {{"channelId", *m.channelId}};
        body["notification"] = std::move(note);
    }
    if (!m.from.empty()) body["from"] = m.from;
    if (m.link) body["link"] = *m.link;
    if (!m.data.empty()) {
        Json data = Json::array();
        // Pairs go out as two-element arrays, not as members of an object, so their order and any
        // repeated key survive: [["a","1"],["a","2"]].
        for (auto& [k, v] : m.data) data.push_back(Json::array({k, v}));
        body["data"] = std::move(data);
    }
    if (m.token) body["token"] = *m.token;

    try {
        // Asynchronous on purpose: the stream's deadline holds only for asynchronous operations, and
        // a server that takes the connection but never answers must not hang the tool.
        asio::io_context io;
        asio::ip::tcp::resolver resolver(io);
        beast::tcp_stream stream(io);
        http::request<http::string_body> req{http::verb::post, "/messaging/v1/messages", 11};
        req.set(http::field::host, host);
        req.set(http::field::content_type, "application/json");
        if (!m.adminKey.empty()) req.set(http::field::authorization, "Bearer " + m.adminKey);
        // Command-line text need not be valid UTF-8. The replace handler substitutes bad bytes,
        // where the default would throw.
        req.body() = body.dump(-1, ' ', false, Json::error_handler_t::replace);
        // Sets the content length from the body, so it must follow the assignment above.
        req.prepare_payload();
        beast::flat_buffer buffer;
        http::response_parser<http::string_body> parser;
        parser.body_limit(64 * 1024);
        beast::error_code failed;
        auto endpoints = resolver.resolve(host, port);
        // Set once, after the name lookup, so connecting, writing and reading share a single
        // allowance of m.timeout.
        stream.expires_after(m.timeout);
        // Each handler starts the next step only on success; otherwise it stores its error and the
        // chain ends. Capturing locals by reference works because run() below returns only when no
        // handler is left, while they are all still in scope.
        stream.async_connect(endpoints, [&](beast::error_code ec, const auto&) {
            if (ec) return void(failed = ec);
            http::async_write(stream, req, [&](beast::error_code ec, size_t) {
                if (ec) return void(failed = ec);
                http::async_read(stream, buffer, parser, [&](beast::error_code ec, size_t) { failed = ec; });
            });
        });
        io.run();
        if (failed) throw boost::system::system_error(failed);
        auto res = parser.release();
        // The answer may not be JSON. Parsing then gives a discarded value, and the is_object
        // tests below fall back to the HTTP reason phrase or to a count of 0.
        Json answer = Json::parse(res.body(), nullptr, false);
        if (res.result_int() != 200) {
            std::string reason = answer.is_object() && answer.contains("error") && answer["error"].is_string()
                                     ? answer["error"].get<std::string>()
                                     : std::string(res.reason());
            err << "tallowen-services: the server refused the message (" << res.result_int()
                << "): " << reason << "\n";
            return 1;
        }
        int delivered = answer.is_object() && answer.contains("delivered") && answer["delivered"].is_number()
                            ? answer["delivered"].get<int>()
                            : 0;
        out << "delivered to " << delivered << " game(s)\n";
        // Caught before std::exception, its base, to print just the code's message. It covers a
        // failed lookup as well as the error rethrown after run().
        return 0;
    } catch (const boost::system::system_error& e) {
        err << "tallowen-services: cannot reach " << m.server << ": " << e.code().message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "tallowen-services: cannot reach " << m.server << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace services
