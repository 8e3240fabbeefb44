#pragma once
// Cloud-client tests: a tallowen-services on a free loopback port, the client pointed at it, no kept
// session or configuration from an earlier test, and Await, which runs the main-thread queue until
// a task is done (five seconds at most).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/MainThreadQueue.h"
#include "engine/Task.h"
#include "platform/cloud/Authentication.h"
#include "platform/cloud/CloudServices.h"
#include "platform/cloud/RemoteConfig.h"
#include "server/ServerFixture.h"

namespace platform::cloud::test {

template <class T>
T Await(engine::Task<T> task) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!task.IsDone() && std::chrono::steady_clock::now() < until) {
        engine::MainThreadQueue::RunPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    engine::MainThreadQueue::RunPending();
    if (!task.IsDone()) throw std::runtime_error("the task did not finish in five seconds");
    return task.Result();
}

inline void ForgetKeptFiles() {
    std::error_code ec;
    std::filesystem::remove(Authentication::SessionFile(), ec);
    std::filesystem::remove(RemoteConfig::CacheFile(), ec);
}

// An address where nothing listens: a port bound and closed again.
inline std::string DeadAddress() {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    auto port = a.local_endpoint().port();
    a.close();
    return "http://127.0.0.1:" + std::to_string(port);
}

// A tallowen-services of the test's own, with the client started and signed in on it as a game is
// after its start (nothing kept from an earlier test). The caller checks `started()`: when the
// server did not start, nothing was signed in.
inline std::unique_ptr<services::test::ServerFixture> SignedInOnAServerOfItsOwn() {
    CloudServices::Shutdown();
    ForgetKeptFiles();
    auto server = std::make_unique<services::test::ServerFixture>();
    if (!server->started()) return server;
    CloudServices::SetAddress("http://127.0.0.1:" + std::to_string(server->port()));
    Await(CloudServices::InitializeAsync());
    Await(Authentication::Instance().SignInAnonymouslyAsync());
    return server;
}

class CloudTest : public ::testing::Test {
protected:
    void SetUp() override {
        CloudServices::Shutdown();
        ForgetKeptFiles();
        StartServer(services::test::ServerFixture::TestOptions());
    }
    void TearDown() override {
        CloudServices::Shutdown();
        server.reset();
        ForgetKeptFiles();
    }
    void StartServer(services::ServerOptions o) {
        server = std::make_unique<services::test::ServerFixture>(o);
        ASSERT_TRUE(server->started()) << server->error();
        address = "http://127.0.0.1:" + std::to_string(server->port());
        CloudServices::SetAddress(address);
    }
    // A new run of the game: memory forgotten, kept files read again.
    void Restart(const std::string& at) {
        CloudServices::Shutdown();
        CloudServices::SetAddress(at);
        Await(CloudServices::InitializeAsync());
    }
    std::unique_ptr<services::test::ServerFixture> server;
    std::string address;
};

}  // namespace platform::cloud::test
