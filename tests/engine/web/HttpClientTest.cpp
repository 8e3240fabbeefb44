// The web client against servers on loopback that answer as a test scripts them: requests as sent,
// chunked and redirected answers, kept connections that the server drops, deadlines, aborts,
// answers that are not HTTP, and TLS with certificates made here (untrusted, trusted, wrong name).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/web/HttpClient.h"
#include "support/FreePort.h"
#include "support/ScriptedHttpServer.h"

namespace engine {
namespace {

using Failure = HttpClient::Failure;
using testsupport::Ok;
using testsupport::Reply;
using testsupport::ScriptedServer;
using testsupport::Seen;

// Requests that go to Perform in these tests are built here, so a client that stalls unexpectedly
// ends with a failure after 3 seconds instead of hanging the run. The tests of deadlines overwrite
// both limits.
HttpClient::Request Get(std::string url) {
    HttpClient::Request r;
    r.url = std::move(url);
    r.connectTimeoutMs = 2000;
    r.totalTimeoutMs = 3000;
    return r;
}

// The handler echoes the method and target it parsed, so the answer's body proves what went over
// the wire, while the recorded Seen covers the headers and the request body.
TEST(HttpClient, SendsMethodHeadersAndBodyAndReadsTheAnswer) {
    ScriptedServer server([](const Seen& s) { return Reply{Ok("got " + s.method + " " + s.target)}; });
    HttpClient client;
    struct Case {
        const char* method;
        std::string body;
    };
    // The POST with an empty body is here because it must still announce a Content-Length of 0;
    // the check further down asks this of POST only.
    for (const Case& c : {Case{"GET", ""}, Case{"POST", "{\"a\":1}"}, Case{"POST", ""}, Case{"DELETE", ""}}) {
        SCOPED_TRACE(std::string(c.method) + " " + c.body);
        // The fragment stays with the client: "/things/7?x=1#not-sent" must reach the server as
        // "/things/7?x=1".
        auto request = Get(server.Url("/things/7?x=1#not-sent"));
        request.method = c.method;
        request.body = c.body;
        request.headers = {{"Authorization", "Bearer t0ken"}, {"Content-Type", "application/json"}};
        auto answer = client.Perform(request);
        ASSERT_TRUE(answer.ok()) << answer.error;
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, std::string("got ") + c.method + " /things/7?x=1");
        // Requests go out one at a time, so the last one recorded is the one just answered.
        Seen s = server.seen().back();
        EXPECT_EQ(s.method, c.method);
        EXPECT_EQ(s.body, c.body);
        // The port belongs in Host because it is not the default one for http.
        EXPECT_EQ(s.Header("Host"), "127.0.0.1:" + std::to_string(server.port()));
        EXPECT_EQ(s.Header("Authorization"), "Bearer t0ken");
        // The test sets no Accept header, so this one comes from the client itself.
        EXPECT_EQ(s.Header("Accept"), "*/*");
        if (s.method == "POST") {
            EXPECT_EQ(s.Header("Content-Length"), std::to_string(c.body.size()));
        }
    }
    EXPECT_EQ(server.connections(), 1);  // one kept connection for all four
}

TEST(HttpClient, ReadsChunkedAnswersAndCallsProgressWithTheBytesSoFar) {
    ScriptedServer server([](const Seen&) {
        // Two chunks of 5 and 6 bytes, then the zero chunk that ends the body: 11 bytes once the
        // chunk lines are taken out.
        return Reply{
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"};
    });
    auto request = Get(server.Url("/"));
    long long most = 0;
    request.progress = [&](long long received, long long) {
        most = std::max(most, received);
        return true;
    };
    auto answer = HttpClient().Perform(request);
    ASSERT_TRUE(answer.ok()) << answer.error;
    EXPECT_EQ(answer.body, "hello world");
    // Only an upper bound: it fails if chunk sizes and line ends are counted as received bytes,
    // but it does not require that progress was called with the full 11.
    EXPECT_LE(most, 11);
}

TEST(HttpClient, FollowsRedirectsOnlyWhenAskedAndWithinTheLimit) {
    // Declared before the server because the handler captures it by reference, and filled in only
    // once the server has its port. That must happen before the first request, or the absolute
    // redirects would point at port 0.
    int port = 0;
    ScriptedServer server([&](const Seen& s) {
        auto redirect = [](int code, const std::string& to) {
            return Reply{"HTTP/1.1 " + std::to_string(code) + " Moved\r\nLocation: " + to +
                         "\r\nContent-Length: 0\r\n\r\n"};
        };
        // A relative Location, resolved against "/start" to give "/next". That one answers with an
        // absolute address, so following "/start" covers both forms in two hops.
        if (s.target == "/start") return redirect(302, "next");
        if (s.target == "/next") return redirect(301, "http://127.0.0.1:" + std::to_string(port) + "/end");
        if (s.target == "/form") return redirect(303, "/end");
        if (s.target == "/loop") return redirect(302, "/loop");
        if (s.target == "/away") return redirect(302, "ftp://127.0.0.1/file");
        // Both names lead to this same server, but as host names they differ, which is what
        // decides whether the token goes along.
        if (s.target == "/other-host")
            return redirect(307, "http://localhost:" + std::to_string(port) + "/end");
        return Reply{Ok("arrived by " + s.method + " with '" + s.body + "'")};
    });
    port = server.port();
    HttpClient client;

    auto request = Get(server.Url("/start"));
    EXPECT_EQ(client.Perform(request).status, 302);  // no redirects asked for: the redirect is the answer

    request.maxRedirects = 5;
    auto answer = client.Perform(request);
    ASSERT_TRUE(answer.ok()) << answer.error;
    EXPECT_EQ(answer.body, "arrived by GET with ''");

    auto form = Get(server.Url("/form"));
    form.method = "POST";
    form.body = "name=x";
    form.maxRedirects = 1;
    EXPECT_EQ(client.Perform(form).body, "arrived by GET with ''");  // a 303 is followed with a GET

    struct Refused {
        std::string path;
        int maxRedirects;
        size_t requests;  // that the server sees
    };
    // "/loop" with a limit of 3 makes the first request plus three followed ones, so the server
    // sees 4 before the client gives up. "/away" is refused after 1 request although 5 redirects
    // are allowed, because its target is not an http address.
    for (const Refused& c : {Refused{"/loop", 3, 4}, Refused{"/away", 5, 1}}) {
        SCOPED_TRACE(c.path);
        // The server's record grows through the whole test, so each case counts from where it
        // began.
        size_t before = server.seen().size();
        auto r = Get(server.Url(c.path));
        r.maxRedirects = c.maxRedirects;
        answer = client.Perform(r);
        EXPECT_EQ(answer.failure, Failure::Redirects) << answer.error;
        EXPECT_FALSE(answer.error.empty());
        EXPECT_EQ(server.seen().size() - before, c.requests);
    }

    // A token for one host is not handed to another that it redirects to.
    auto withToken = Get(server.Url("/other-host"));
    withToken.maxRedirects = 1;
    withToken.headers = {{"Authorization", "Bearer secret"}};
    answer = client.Perform(withToken);
    ASSERT_TRUE(answer.ok()) << answer.error;
    auto seen = server.seen();
    // One redirect was followed, so the last two records are the original request and the one sent
    // to the new host.
    EXPECT_EQ(seen[seen.size() - 2].Header("Authorization"), "Bearer secret");
    EXPECT_EQ(seen.back().Header("Authorization"), "");
    // Shows that the request without the token really was the one addressed to the other name.
    EXPECT_EQ(seen.back().Header("Host"), "localhost:" + std::to_string(port));
}

TEST(HttpClient, AKeptConnectionThatTheServerDropsIsReplaced) {
    // The server answers "/close" and hangs up; "/drop" it reads and hangs up without answering, once.
    std::atomic<bool> dropped{false};
    ScriptedServer server([&](const Seen& s) {
        if (s.target == "/close") return Reply{Ok("bye"), Reply::Close};
        // exchange returns the old value, so only the first "/drop" is cut off and the repeated
        // one gets "fine". Without the flag the client's second try would be dropped as well.
        if (s.target == "/drop" && !dropped.exchange(true)) return Reply{"", Reply::Close};
        return Reply{Ok("fine")};
    });
    HttpClient client;
    // The order matters: "/b" finds the connection that "/close" ended, and "/drop" must go out on
    // a connection already used by "/b", since the retry is for kept connections.
    for (const char* path : {"/a", "/close", "/b", "/drop", "/c"}) {
        auto answer = client.Perform(Get(server.Url(path)));
        ASSERT_TRUE(answer.ok()) << path << ": " << answer.error;
        EXPECT_EQ(answer.error, "") << path;  // the dropped first try leaves no reason behind
    }
    // /a and /close on the first; /b and the dropped /drop on the second; /drop again and /c on a third.
    std::vector<int> on;
    for (const Seen& s : server.seen()) on.push_back(s.connection);
    // Five paths give six records, because "/drop" reaches the server twice, on connections 2 and
    // 3.
    EXPECT_EQ(on, (std::vector<int>{1, 1, 2, 2, 3, 3}));

    // A new connection that closes without an answer is a failure, not retried.
    ScriptedServer silent([](const Seen&) { return Reply{"", Reply::Close}; });
    // A fresh client has no kept connection, so the hang-up happens on a new one. Here the close
    // cannot be explained by a connection gone stale, and a single connection at the server shows
    // that nothing was repeated.
    auto answer = HttpClient().Perform(Get(silent.Url("/")));
    EXPECT_EQ(answer.failure, Failure::NoAnswer) << answer.error;
    EXPECT_EQ(silent.connections(), 1);
}

TEST(HttpClient, APreconnectedConnectionCarriesTheNextRequestsToThatServerOnly) {
    ScriptedServer server([](const Seen& s) { return Reply{Ok("at " + s.target)}; });
    ScriptedServer other([](const Seen&) { return Reply{Ok("other")}; });
    HttpClient client;
    std::string why;
    ASSERT_TRUE(client.Preconnect(server.Url("/"), 2000, &why)) << why;
    // Only the server part of the address counts: another path on the same host and port needs no
    // second connection.
    EXPECT_TRUE(client.Preconnect(server.Url("/again"), 2000));  // the open one is kept
    for (const char* path : {"/a", "/b"}) {
        auto answer = client.Perform(Get(server.Url(path)));
        ASSERT_TRUE(answer.ok()) << answer.error;
        EXPECT_EQ(answer.body, std::string("at ") + path);
    }
    EXPECT_EQ(server.connections(), 1);  // the requests came on the connection opened beforehand
    for (const Seen& s : server.seen()) EXPECT_EQ(s.connection, 1);
    EXPECT_EQ(client.Perform(Get(other.Url("/"))).body, "other");  // another server: its own
    EXPECT_EQ(other.connections(), 1);

    // Nothing there: said, and the next request just tries by itself.
    const std::string nobody = "http://127.0.0.1:" + std::to_string(tallowen::test::FreeLoopbackPort()) + "/";
    // Preconnect reports failure through its return value and puts the reason in `why`; the call
    // above that passes no string shows that the reason is optional.
    EXPECT_FALSE(client.Preconnect(nobody, 2000, &why));
    EXPECT_NE(why.find("refused"), std::string::npos) << why;
    EXPECT_FALSE(client.Preconnect("gopher://x/", 2000, &why));
    // The two failed preconnects were for other addresses and must leave the client usable for
    // this server.
    EXPECT_EQ(client.Perform(Get(server.Url("/c"))).body, "at /c");
}

// One scripted answer and the failure it must lead to. By default the server hangs up after the
// bytes, so a cut answer ends with the connection; Silent keeps it open, and the client then has
// to stop by its own limits.
struct BadAnswer {
    const char* name;
    // Sent exactly as written, status line and framing included, so that a case can break any part
    // of the answer.
    std::string bytes;
    Failure failure;
    // Zero where no complete header could be read; a failure in the body still reports the status
    // that came before it.
    int status;  // what the answer's header said, when it had one
    Reply::Then then = Reply::Close;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadAnswer. It keeps failure messages to the case's name instead of a dump of the object.
void PrintTo(const BadAnswer& c, std::ostream* os) {
    *os << c.name;
}

// Empty on purpose: the base class supplies GetParam, and each test builds its own server.
class HttpClientBadAnswer : public ::testing::TestWithParam<BadAnswer> {};

TEST_P(HttpClientBadAnswer, IsAFailureWithAReason) {
    const BadAnswer& c = GetParam();
    ScriptedServer server([&](const Seen&) { return Reply{c.bytes, c.then}; });
    auto request = Get(server.Url("/"));
    // The limit lies between the sizes used by the cases. A chunk of hex 300 is 768 bytes and
    // fits, but two make 1536 and do not; the announced body of 1001 bytes is one over.
    request.maxBodyBytes = 1000;
    auto answer = HttpClient().Perform(request);
    // For the Silent cases the kind of failure is the point: a client that kept reading would run
    // into the 3 second limit from Get and report Timeout instead of BrokenBody.
    EXPECT_EQ(answer.failure, c.failure) << answer.error;
    EXPECT_EQ(answer.status, c.status);
    EXPECT_FALSE(answer.error.empty());
}

// The last argument turns each name into part of the test's name, so names must be unique and made
// of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpClientBadAnswer,
    ::testing::Values(
        BadAnswer{"not_http", "SSH-2.0-OpenSSH\r\n\r\n", Failure::Malformed, 0},
        BadAnswer{"endless_header", "HTTP/1.1 200 OK\r\nX: " + std::string(100000, 'x'), Failure::Malformed,
                  0},
        BadAnswer{"cut_short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort", Failure::BrokenBody,
                  200},
        BadAnswer{"broken_chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n",
                  Failure::BrokenBody, 200},
        BadAnswer{"compressed", Ok("not gzip", "Content-Encoding: gzip\r\n"), Failure::Encoding, 200},
        BadAnswer{"announced_too_big", Ok(std::string(1001, 'b')), Failure::TooBig, 200},
        BadAnswer{"chunks_too_big",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n300\r\n" + std::string(768, 'a') +
                      "\r\n300\r\n" + std::string(768, 'a') + "\r\n0\r\n\r\n",
                  Failure::TooBig, 200},
        // A chunk line or a trailer that never ends, from a server that then waits: the client stops
        // reading when its buffer is full instead of holding it all until the deadline.
        BadAnswer{"endless_chunk_extension",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=" + std::string(300000, 'e'),
                  Failure::BrokenBody, 200, Reply::Silent},
        BadAnswer{"endless_trailer",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\nX-T: " +
                      std::string(300000, 't'),
                  Failure::BrokenBody, 200, Reply::Silent}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpClient, BadAddressesAndHeadersAreRefusedBeforeAnythingIsSent) {
    ScriptedServer server([](const Seen&) { return Reply{Ok("")}; });
    struct Case {
        std::string url;
        std::vector<std::pair<std::string, std::string>> headers;
    };
    // In order: a scheme that is not http, no host, a space in the host, a user name in the
    // address, a port above 65535, and a header value whose line break would start a header of its
    // own.
    for (const Case& c : {Case{"ftp://127.0.0.1/", {}}, Case{"http://", {}}, Case{"http://a b/", {}},
                          Case{"http://user@127.0.0.1/", {}}, Case{"http://127.0.0.1:99999/", {}},
                          Case{server.Url("/"), {{"X-Token", "a\r\nInjected: yes"}}}}) {
        SCOPED_TRACE(c.url);
        auto request = Get(c.url);
        request.headers = c.headers;
        auto answer = HttpClient().Perform(request);
        EXPECT_EQ(answer.failure, Failure::BadRequest) << answer.error;
        EXPECT_FALSE(answer.error.empty());
    }
    // Only the last case points at this server, so the zero shows that headers are checked before
    // a connection is opened.
    EXPECT_EQ(server.connections(), 0);
}

TEST(HttpClient, NothingListeningIsRefused) {
    auto answer = HttpClient().Perform(
        Get("http://127.0.0.1:" + std::to_string(tallowen::test::FreeLoopbackPort()) + "/"));
    EXPECT_EQ(answer.failure, Failure::Refused);
    EXPECT_NE(answer.error.find("refused"), std::string::npos) << answer.error;
}

TEST(HttpClient, ASilentServerEndsAtTheDeadlineOrWhenProgressSaysStop) {
    ScriptedServer server([](const Seen& s) {
        if (s.target == "/part")
            return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789", Reply::Silent};
        return Reply{"", Reply::Silent};
    });
    auto request = Get(server.Url("/"));
    // Shorter than the limit from Get, since this request can end only by running out of time.
    request.totalTimeoutMs = 300;
    auto answer = HttpClient().Perform(request);
    EXPECT_EQ(answer.failure, Failure::Timeout) << answer.error;

    // Progress sees the body arrive and its announced size; saying stop ends the wait for the rest.
    auto part = Get(server.Url("/part"));
    // Far longer than the test should take, so the stop has to come from progress and not from the
    // deadline.
    part.totalTimeoutMs = 30000;
    long long most = 0, total = 0;
    part.progress = [&](long long received, long long announced) {
        most = std::max(most, received);
        total = announced;
        // False once all 10 bytes that the server sends are in. If they arrive in pieces, the
        // earlier calls let the transfer go on. The other 990 announced bytes never come.
        return received < 10;
    };
    answer = HttpClient().Perform(part);
    EXPECT_EQ(answer.failure, Failure::Aborted) << answer.error;
    EXPECT_EQ(most, 10);
    EXPECT_EQ(total, 1000);

    // A stop while nothing arrives at all (a worker told to quit) ends it too.
    auto idle = Get(server.Url("/"));
    idle.totalTimeoutMs = 30000;
    int calls = 0;
    // No byte arrives, so the fifth call can happen only if the client keeps calling progress
    // while it waits. A client that called it just on received data would sit here until the 30
    // second limit.
    idle.progress = [&](long long, long long) { return ++calls < 5; };
    EXPECT_EQ(HttpClient().Perform(idle).failure, Failure::Aborted);
}

TEST(HttpClient, AConnectThatHangsEndsAtTheEarlierDeadlineAndSaysWhich) {
    // A listener that never accepts, with its queue already full: the kernel drops further connects
    // unanswered, so they hang as they would towards a host that is gone.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    // The port stays 0, so the kernel picks a free one. getsockname then writes it back into `a`,
    // which the fillers and the request address both use.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The smallest backlog, so that a few connects are enough to fill the queue.
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because the later ones hang just as the client's connect will; a blocking
        // connect would stall the test itself. They are closed only after the loop.
        fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    struct Case {
        long connectMs, totalMs, said;
    };
    // Whichever limit is shorter must end the connect: 200 of 200/5000, then 300 of 5000/300. A
    // connect limit of 0 means none of its own, so 0/300 ends at 300 rather than at once.
    for (const Case& c : {Case{200, 5000, 200}, Case{5000, 300, 300}, Case{0, 300, 300}}) {
        SCOPED_TRACE(std::to_string(c.connectMs) + "/" + std::to_string(c.totalMs));
        auto request = Get("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/");
        request.connectTimeoutMs = c.connectMs;
        request.totalTimeoutMs = c.totalMs;
        auto answer = HttpClient().Perform(request);
        EXPECT_EQ(answer.failure, Failure::Timeout) << answer.error;
        // The limit that ran out, within a few ms of it.
        size_t at = answer.error.find("longer than ");
        ASSERT_NE(at, std::string::npos) << answer.error;
        // The 12 skips "longer than " itself, and atol stops at the first character after the
        // digits. For an expected 300, anything from 280 to 320 passes.
        EXPECT_NEAR(std::atol(answer.error.c_str() + at + 12), c.said, 20) << answer.error;
    }
    for (int f : fillers) ::close(f);
    ::close(listener);
}

// A self-signed certificate for `names` (subjectAltName entries such as "DNS:localhost"), as PEM.
struct Certificate {
    std::string cert, key;
};

// Everything is built in memory and handed back as PEM text, so the caller owns plain strings and
// the OpenSSL objects are freed here.
Certificate MakeCertificate(const std::string& names) {
    Certificate out;
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* x = X509_new();
    // Versions count from zero, so 2 means X.509 version 3, the one that allows the extensions
    // added below.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // The offsets are in seconds from now: valid since an hour ago and for another day.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    X509_set_pubkey(x, key);
    // This points into the certificate, so adding an entry edits the subject in place and the name
    // must not be freed separately.
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("test server"), -1, -1, 0);
    // Issuer and subject being equal is what makes the certificate self-issued. The call copies
    // the name, so the CN has to be in it by now.
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, names.c_str()},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // Adds a copy at the end of the list, which is why the extension is freed right after.
        X509_add_ext(x, e, -1);
        X509_EXTENSION_free(e);
    }
    // The signature covers all fields set above, so it comes last; a later change would make it
    // invalid.
    X509_sign(x, key, EVP_sha256());
    // Runs a PEM writer against a memory BIO. The data pointer belongs to the BIO, so the text is
    // copied into a string before the BIO is freed.
    auto pem = [](auto write) {
        BIO* b = BIO_new(BIO_s_mem());
        write(b);
        char* data = nullptr;
        long n = BIO_get_mem_data(b, &data);
        std::string s(data, static_cast<size_t>(n));
        BIO_free(b);
        return s;
    };
    out.cert = pem([&](BIO* b) { PEM_write_bio_X509(b, x); });
    // With no cipher given the key is written unencrypted, and TlsServer can load it without a
    // password.
    out.key = pem([&](BIO* b) { PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr); });
    X509_free(x);
    EVP_PKEY_free(key);
    return out;
}

// Answers every request over TLS with "hello over tls", one connection at a time.
class TlsServer {
public:
    // Port 0 lets the kernel choose. The thread starts last, when the acceptor is already
    // listening, so a client can connect as soon as the constructor returns.
    explicit TlsServer(const Certificate& c) : context_(boost::asio::ssl::context::tls_server) {
        context_.use_certificate_chain(boost::asio::buffer(c.cert));
        context_.use_private_key(boost::asio::buffer(c.key), boost::asio::ssl::context::pem);
        acceptor_.open(boost::asio::ip::tcp::v4());
        acceptor_.bind({boost::asio::ip::make_address("127.0.0.1"), 0});
        acceptor_.listen();
        thread_ = std::thread([this] { Serve(); });
    }
    // The thread uses the other members, so it must have ended before they are destroyed. Serve
    // looks at the flag between connections and about every 20 ms while idle.
    ~TlsServer() {
        stop_ = true;
        thread_.join();
    }
    int port() const { return acceptor_.local_endpoint().port(); }

private:
    void Serve() {
        namespace http = boost::beast::http;
        while (!stop_) {
            pollfd p{acceptor_.native_handle(), POLLIN, 0};
            // Waiting here rather than in accept lets the loop return to the stop flag when nobody
            // connects.
            if (::poll(&p, 1, 20) <= 0) continue;
            boost::system::error_code ec;
            // A new stream for each connection; it closes its socket when it goes out of scope,
            // also on the early continues.
            boost::asio::ssl::stream<boost::asio::ip::tcp::socket> stream(io_, context_);
            acceptor_.accept(stream.next_layer(), ec);
            if (ec) continue;
            timeval limit{2, 0};
            ::setsockopt(stream.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            stream.handshake(boost::asio::ssl::stream_base::server, ec);
            if (ec) continue;  // the client refused the certificate
            boost::beast::flat_buffer buffer;
            http::request<http::string_body> request;
            http::read(stream, buffer, request, ec);
            if (ec) continue;
            http::response<http::string_body> response{http::status::ok, 11};
            response.body() = "hello over tls";
            // Derives Content-Length from the body, so the body has to be set first.
            response.prepare_payload();
            http::write(stream, response, ec);
            // Each connection carries one answer only. The result is ignored because the loop
            // moves on to the next client either way.
            stream.shutdown(ec);
        }
    }
    // Declared before the acceptor, which is built from it and must be destroyed first.
    boost::asio::io_context io_;
    boost::asio::ssl::context context_;
    boost::asio::ip::tcp::acceptor acceptor_{io_};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Trust and host name vary separately, so each of the two checks is seen to fail by itself.
struct TlsCase {
    const char* name;
    bool trusted;      // the certificate is in the trusted set the client reads
    const char* host;  // the certificate is for "localhost" only
    bool works;
    const char* reason = "";  // in the error when refused
};

void PrintTo(const TlsCase& c, std::ostream* os) {
    *os << c.name;
}

class HttpClientTls : public ::testing::TestWithParam<TlsCase> {};

TEST_P(HttpClientTls, TrustsOnlyCertificatesItTrustsForTheirOwnName) {
    const TlsCase& c = GetParam();
    Certificate certificate = MakeCertificate("DNS:localhost");
    TlsServer server(certificate);
    // OpenSSL's default trusted set can be pointed elsewhere; the client reads it when it first
    // makes an https request.
    auto file =
        std::filesystem::temp_directory_path() / ("tallowen-trust-" + std::to_string(::getpid()) + ".pem");
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the client reads it.
    std::ofstream(file) << certificate.cert;
    if (c.trusted) ::setenv("SSL_CERT_FILE", file.c_str(), 1);
    // A new client for each case, because the trusted set is read at the first https request. The
    // variable is unset straight afterwards to keep it from reaching later tests.
    auto answer = HttpClient().Perform(
        Get("https://" + std::string(c.host) + ":" + std::to_string(server.port()) + "/"));
    ::unsetenv("SSL_CERT_FILE");
    std::filesystem::remove(file);
    if (c.works) {
        ASSERT_TRUE(answer.ok()) << answer.error;
        EXPECT_EQ(answer.body, "hello over tls");
    } else {
        EXPECT_EQ(answer.failure, Failure::Tls) << answer.error;
        // The text tells the two refusals apart, since both are reported as Tls.
        EXPECT_NE(answer.error.find(c.reason), std::string::npos) << answer.error;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpClientTls,
                         ::testing::Values(TlsCase{"untrusted", false, "localhost", false,
                                                   "self-signed certificate"},
                                           TlsCase{"trusted", true, "localhost", true},
                                           TlsCase{"trusted_for_another_name", true, "127.0.0.1", false,
                                                   "the certificate is not for 127.0.0.1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
