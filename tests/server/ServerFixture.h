#pragma once
// A tallowen-services server started in-process on a free loopback port, with a private data folder
// and the log captured, plus a small blocking HTTP client that keeps its connection alive. Tests of
// every server module derive from ServerTest (or build a ServerFixture themselves with their own
// options) and talk real HTTP to it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "server/Json.h"
#include "server/Server.h"

namespace services::test {

struct HttpReply {
    int status = 0;  // 0: no answer (connection refused or closed)
    std::string body;
    boost::beast::http::fields headers;
    Json json() const { return Json::parse(body, nullptr, false); }
    std::string header(std::string_view name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : std::string(it->value());
    }
};

// One keep-alive connection to 127.0.0.1:port; reconnects when the server closed it.
class HttpClient {
public:
    explicit HttpClient(uint16_t port) : port_(port) {}

    HttpReply Send(boost::beast::http::verb method, const std::string& target, const std::string& body = {},
                   const std::vector<std::pair<std::string, std::string>>& headers = {}) {
        namespace http = boost::beast::http;
        http::request<http::string_body> req{method, target, 11};
        req.set(http::field::host, "127.0.0.1");
        for (auto& [k, v] : headers) req.set(k, v);
        if (!body.empty() || method == http::verb::post) {
            req.set(http::field::content_type, "application/json");
            req.body() = body;
            req.prepare_payload();
        }
        return SendRaw(req);
    }
    HttpReply Get(const std::string& target, const std::string& token = {}) {
        return Send(boost::beast::http::verb::get, target, {}, Auth(token));
    }
    HttpReply Post(const std::string& target, const std::string& body, const std::string& token = {}) {
        return Send(boost::beast::http::verb::post, target, body, Auth(token));
    }
    // Writes raw bytes on a fresh connection and reads one answer (for malformed requests).
    HttpReply SendBytes(const std::string& bytes) {
        Close();
        if (!Connect()) return {};
        boost::beast::error_code ec;
        boost::asio::write(*socket_, boost::asio::buffer(bytes), ec);
        if (ec) return {};
        return ReadReply();
    }
    bool connected() const { return socket_ && socket_->is_open(); }
    void Close() { socket_.reset(); }

private:
    static std::vector<std::pair<std::string, std::string>> Auth(const std::string& token) {
        if (token.empty()) return {};
        return {{"Authorization", "Bearer " + token}};
    }
    bool Connect() {
        socket_ = std::make_unique<boost::asio::ip::tcp::socket>(io_);
        boost::beast::error_code ec;
        socket_->connect({boost::asio::ip::make_address("127.0.0.1"), port_}, ec);
        if (ec) socket_.reset();
        return !ec;
    }
    HttpReply SendRaw(boost::beast::http::request<boost::beast::http::string_body>& req) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!connected() && !Connect()) return {};
            boost::beast::error_code ec;
            boost::beast::http::write(*socket_, req, ec);
            if (!ec) {
                HttpReply r = ReadReply();
                if (r.status != 0) return r;
            }
            Close();  // the server had closed the kept connection: once more on a fresh one
        }
        return {};
    }
    HttpReply ReadReply() {
        namespace http = boost::beast::http;
        http::response_parser<http::string_body> parser;
        parser.body_limit(16 * 1024 * 1024);
        boost::beast::error_code ec;
        http::read(*socket_, buffer_, parser, ec);
        if (ec) {
            Close();
            return {};
        }
        auto res = parser.release();
        HttpReply r;
        r.status = static_cast<int>(res.result_int());
        r.body = res.body();
        r.headers = res.base();
        if (!res.keep_alive()) Close();
        return r;
    }
    uint16_t port_;
    boost::asio::io_context io_;
    std::unique_ptr<boost::asio::ip::tcp::socket> socket_;
    boost::beast::flat_buffer buffer_;
};

// A running server with its own data folder (removed afterwards) and a record of its log.
class ServerFixture {
public:
    static ServerOptions TestOptions() {
        ServerOptions o;
        o.port = 0;
        o.configFile = std::string(TALLOWEN_SOURCE_DIR) + "/assets/services/config.json";
        o.themeSourceFile = std::string(TALLOWEN_SOURCE_DIR) + "/assets/themes/themes.json";
        return o;
    }

    explicit ServerFixture(ServerOptions o = TestOptions()) {
        static std::atomic<int> counter{0};
        if (o.dataDir.empty()) {
            dataDir_ =
                std::filesystem::temp_directory_path() /
                ("tallowen-services-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
            std::filesystem::remove_all(dataDir_);
            o.dataDir = dataDir_.string();
        }
        o.logSink = [this](std::string_view line) {
            std::lock_guard lock(logMutex_);
            log_.emplace_back(line);
        };
        server_ = std::make_unique<Server>(o);
        started_ = server_->Start(&error_);
        if (started_) server_->RunInBackground();
    }
    ~ServerFixture() {
        server_.reset();
        if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_);
    }

    bool started() const { return started_; }
    const std::string& error() const { return error_; }
    uint16_t port() const { return server_->port(); }
    Server& server() { return *server_; }
    std::string dataDir() const { return server_->options().dataDir; }
    HttpClient Client() const { return HttpClient(server_->port()); }
    void Stop() { server_->Stop(); }

    std::vector<std::string> Log() const {
        std::lock_guard lock(logMutex_);
        return log_;
    }
    bool LogContains(std::string_view fragment) const {
        for (auto& l : Log())
            if (l.find(fragment) != std::string::npos) return true;
        return false;
    }

private:
    std::filesystem::path dataDir_;
    std::unique_ptr<Server> server_;
    bool started_ = false;
    std::string error_;
    mutable std::mutex logMutex_;
    std::vector<std::string> log_;
};

// Tests that want one default server per test.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixture.started()) << fixture.error(); }
    ServerFixture fixture;
    HttpClient client{fixture.port()};
};

}  // namespace services::test
