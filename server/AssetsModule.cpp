#include "server/AssetsModule.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace services {

namespace {

bool Matches(const Request& r, const std::string& etag) {
    std::string_view inm = r.Header("If-None-Match");
    if (inm.empty()) return false;
    if (inm == "*") return true;
    return inm.find(etag) != std::string_view::npos;
}

Response Body(const Request& r, const std::string& body, const std::string& etag, bool ranges) {
    Response resp;
    resp.headers.emplace_back("ETag", etag);
    resp.headers.emplace_back("Cache-Control", "no-cache");
    if (Matches(r, etag)) {
        resp.status = 304;
        return resp;
    }
    resp.body = body;
    if (!ranges) return resp;
    resp.headers.emplace_back("Accept-Ranges", "bytes");
    std::string_view range = r.Header("Range");
    if (range.empty()) return resp;
    // One "bytes=a-b" or "bytes=a-"; anything else is served whole, as a range is only a hint.
    constexpr std::string_view unit = "bytes=";
    if (range.substr(0, unit.size()) != unit || range.find(',') != std::string_view::npos) return resp;
    range.remove_prefix(unit.size());
    auto dash = range.find('-');
    if (dash == std::string_view::npos || dash == 0) return resp;
    size_t first = 0, last = body.empty() ? 0 : body.size() - 1;
    auto a = range.substr(0, dash), b = range.substr(dash + 1);
    if (std::from_chars(a.data(), a.data() + a.size(), first).ec != std::errc{}) return resp;
    if (!b.empty() && std::from_chars(b.data(), b.data() + b.size(), last).ec != std::errc{}) return resp;
    if (first >= body.size() || last < first) {
        Response bad = Response::Error(416, "range outside the asset");
        bad.headers.emplace_back("Content-Range", "bytes */" + std::to_string(body.size()));
        return bad;
    }
    last = std::min(last, body.size() - 1);
    resp.status = 206;
    resp.body = body.substr(first, last - first + 1);
    resp.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) +
                                                   "/" + std::to_string(body.size()));
    return resp;
}

}  // namespace

void AssetsModule::Open(ServiceContext& context) {
    path_ = context.options.themeSourceFile;
    log_ = &context.log;
    context.router.Get("/assets/v1/catalog", [this](Request& r) { return Catalog(r); });
    context.router.Get("/assets/v1/objects/{id}", [this](Request& r) { return Object(r); });
    // Built on the loop a moment after the start: neither the start of a game's embedded server nor
    // the first requests of its boot (which never asks for themes) wait for it, and the source's
    // errors still show within a second of the start. A request that comes first builds it then.
    // A start that fails after this point destroys the module with the build still waiting.
    buildTimer_ = std::make_unique<boost::asio::steady_timer>(context.io, kBuildDelay);
    buildTimer_->async_wait([this, alive = std::weak_ptr<void>(alive_)](const boost::system::error_code& ec) {
        if (!ec && !alive.expired()) Content();
    });
}

void AssetsModule::Stop() {
    if (buildTimer_) buildTimer_->cancel();
}

const ThemeContent* AssetsModule::Content() {
    if (built_) return content_ ? &*content_ : nullptr;
    built_ = true;
    if (path_.empty()) path_ = DefaultThemeSourceFile();
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        error_ = "cannot read " + path_;
    } else {
        std::stringstream text;
        text << in.rdbuf();
        content_ = BuildThemeContent(text.str(), &error_);
    }
    if (!content_) log_->Error("assets: no theme content: " + error_);
    return content_ ? &*content_ : nullptr;
}

Response AssetsModule::Catalog(Request& r) {
    const ThemeContent* content = Content();
    if (!content) return Response::Error(503, "no content");
    return Body(r, content->manifest, content->manifestEtag, false);
}

Response AssetsModule::Object(Request& r) {
    const ThemeContent* content = Content();
    if (!content) return Response::Error(503, "no content");
    const HostedAsset* a = content->Find(std::string(r.Param("id")));
    if (!a) return Response::Error(404, "no such asset");
    return Body(r, a->body, a->etag, true);
}

}  // namespace services
