#pragma once
// Theme asset hosting: the content built from the theme source file (ThemeContent.h), served to the
// game's addressable asset system. Public routes, since the content is the same for every player:
//   GET /assets/v1/catalog        the content catalogue: every asset's id, type, labels, size, path,
//                                 and each label's hash
//   GET /assets/v1/objects/{id}   one asset's JSON text
// Both carry a strong ETag and answer If-None-Match with 304; objects also take one "bytes=a-b"
// range (206, or 416 outside the body). The content is built once, on the server's loop half a second
// after the start or at the first request for it; a source that is missing or broken is logged then
// and the service answers 503 rather than stopping the server, so sign-in and the rest still work.
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <memory>
#include <optional>

#include "server/Module.h"
#include "server/ThemeContent.h"

namespace services {

class AssetsModule : public Module {
public:
    std::string_view Name() const override { return "assets"; }
    void Open(ServiceContext& context) override;
    void Stop() override;

private:
    Response Catalog(Request& r);
    Response Object(Request& r);
    // The content, built at the first call (loop thread only); null when the source is unusable.
    const ThemeContent* Content();
    std::string path_;
    const Logger* log_ = nullptr;
    bool built_ = false;
    std::optional<ThemeContent> content_;
    std::string error_;
    std::shared_ptr<void> alive_ = std::make_shared<bool>();
    static constexpr std::chrono::milliseconds kBuildDelay{500};
    std::unique_ptr<boost::asio::steady_timer> buildTimer_;
};

}  // namespace services
