#pragma once
// A game's messaging socket as the tests hold it: a blocking WebSocket client on 127.0.0.1 that
// reads one frame at a time with a deadline.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <optional>
#include <string>

namespace services::test {

class WebSocketClient {
public:
    // Connects and asks for the messaging socket; `status` is 101 when it was opened.
    WebSocketClient(uint16_t port, const std::string& token) : ws_(io_) {
        namespace websocket = boost::beast::websocket;
        boost::beast::error_code ec;
        auto& tcp = boost::beast::get_lowest_layer(ws_);
        tcp.expires_after(std::chrono::seconds(3));
        tcp.connect({boost::asio::ip::make_address("127.0.0.1"), port}, ec);
        if (ec) return;
        if (!token.empty())
            ws_.set_option(
                websocket::stream_base::decorator([bearer = "Bearer " + token](websocket::request_type& r) {
                    r.set(boost::beast::http::field::authorization, bearer);
                }));
        websocket::response_type res;
        ws_.handshake(res, "127.0.0.1", "/messaging/v1/connect", ec);
        status = static_cast<int>(res.result_int());
        tcp.expires_never();
    }

    // The next text frame; nothing when the socket ended (closeCode then says how) or nothing came
    // within `wait`, after which this client is done.
    std::optional<std::string> Next(std::chrono::milliseconds wait = std::chrono::seconds(3)) {
        if (status != 101 || ended_) return std::nullopt;
        std::optional<std::string> got;
        bool done = false;
        boost::beast::flat_buffer buffer;
        ws_.async_read(buffer, [&](boost::beast::error_code ec, size_t) {
            done = true;
            if (!ec)
                got = boost::beast::buffers_to_string(buffer.data());
            else
                ended_ = true;
        });
        io_.restart();
        io_.run_for(wait);
        if (!done) {
            ended_ = true;
            boost::beast::get_lowest_layer(ws_).socket().close();
            io_.restart();
            io_.run();
        }
        closeCode = static_cast<int>(ws_.reason().code);
        return got;
    }

    // Sends one text frame of `bytes` bytes.
    bool Send(size_t bytes) {
        boost::beast::error_code ec;
        ws_.write(boost::asio::buffer(std::string(bytes, 'x')), ec);
        return !ec;
    }

    int status = 0;
    int closeCode = 0;  // the server's close code once the socket ended with one

private:
    boost::asio::io_context io_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    bool ended_ = false;
};

}  // namespace services::test
