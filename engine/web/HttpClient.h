#pragma once
// A small blocking HTTP/1.1 client for worker threads (never the frame loop): http and https (the
// system's trusted certificates, the server's name checked against its certificate), a deadline for
// connecting and one for the whole exchange, a bounded answer, redirects only where a caller asks for
// them, and a progress callback that can end the transfer. A client keeps its connection open after
// an answer and reuses it for the next request to the same server, so a worker that talks to one
// service makes one connection, not one per request. One thread at a time per client.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class HttpClient {
public:
    struct Request {
        std::string method = "GET";
        std::string url;  // http:// or https://
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // 0 (or less) sets no limit of its own.
        long connectTimeoutMs = 5000;  // finding the host, connecting and the TLS handshake
        long totalTimeoutMs = 15000;   // the whole exchange, redirects included
        int maxRedirects = 0;          // 0: a redirect is the answer
        size_t maxBodyBytes = 32u << 20;
        // Called before each read and about every 20 ms while waiting, with the answer's body bytes so
        // far and its announced length (-1 when unknown). Returning false ends the transfer (Aborted).
        std::function<bool(long long received, long long total)> progress;
    };

    enum class Failure {
        None,
        BadRequest,  // an address that is not http(s), a line break in a header
        Refused,     // nothing listens at the address
        Connect,     // the host was not found or could not be reached
        Tls,         // the handshake failed or the certificate is not trusted for the host
        Timeout,     // a deadline passed
        NoAnswer,    // the connection closed or failed before the answer began
        Malformed,   // what came back is not an HTTP answer
        BrokenBody,  // the answer ended early or its chunks are broken
        Encoding,    // the body is compressed or encoded in a way nobody asked for
        TooBig,      // the body is larger than maxBodyBytes
        Aborted,     // the progress callback said stop
        Redirects,   // too many redirects, or one to an address that is not http(s)
    };

    struct Response {
        int status = 0;  // the last answer's status; 0 when no answer header came
        std::string body;
        Failure failure = Failure::None;
        std::string error;  // a reason fit for a log line; empty on success
        bool ok() const { return failure == Failure::None; }
    };

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Never throws; every failure is in the response.
    Response Perform(const Request& request);

    // Opens the connection that a request to `url` would use and keeps it for the next one, so that
    // request does not wait for it. Keeps what is there when it already leads to that server. False
    // (and the reason) when it cannot be made; the next request then tries again by itself.
    // `keepGoing`, when given, is asked about every 20 ms; false gives up.
    bool Preconnect(const std::string& url, long connectTimeoutMs, std::string* why = nullptr,
                    std::function<bool()> keepGoing = nullptr);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
