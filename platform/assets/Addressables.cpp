#include "platform/assets/Addressables.h"

#include <fmt/format.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <thread>

#include "engine/MainThreadQueue.h"
#include "engine/web/HttpClient.h"
#include "platform/cloud/CloudServices.h"

namespace platform::assets {

DownloadStatus AsyncOperationHandle::GetDownloadStatus() const {
    DownloadStatus s;
    s.downloadedBytes = downloaded_.load();
    s.totalBytes = total_.load();
    if (done_)
        s.percentComplete = 1;
    else if (s.totalBytes > 0)
        s.percentComplete =
            std::min(1.0f, static_cast<float>(static_cast<double>(s.downloadedBytes) / s.totalBytes));
    return s;
}

void AsyncOperationHandle::SetProgress(long long downloaded, long long total) {
    total_ = total;
    downloaded_ = downloaded;
}

void AsyncOperationHandle::Complete(std::vector<AssetPtr> results) {
    results_ = std::move(results);
    done_ = true;
}

void AsyncOperationHandle::Fail(std::string error) {
    results_.clear();
    error_ = std::move(error);
    done_ = true;
}

namespace {

std::mutex& FactoryMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, AssetFactory>& Factories() {
    static std::map<std::string, AssetFactory> f;
    return f;
}

struct Fetched {
    long status = 0;
    std::string body;
    std::string error;
};

// The download thread: one HTTP client, jobs one after another.
class Downloader {
public:
    using Job = std::function<void(Downloader&)>;
    static Downloader& Shared() {
        static Downloader d;
        return d;
    }
    void Post(Job job) {
        std::lock_guard lock(m_);
        if (!thread_.joinable()) {
            stop_ = false;
            thread_ = std::thread([this] { Run(); });
        }
        jobs_.push_back(std::move(job));
        cv_.notify_one();
    }
    void Stop() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
            cv_.notify_all();
        }
        if (thread_.joinable()) thread_.join();
        std::lock_guard lock(m_);
        jobs_.clear();
        manifest_.reset();
    }
    ~Downloader() { Stop(); }

    // GET url; `onBytes(bytes so far)` as they arrive. Aborts when the system is stopping.
    Fetched Get(const std::string& url, const std::function<void(long long)>& onBytes) {
        if (!client_) client_ = std::make_unique<engine::HttpClient>();
        engine::HttpClient::Request request;
        request.url = url;
        request.connectTimeoutMs = 3000;
        request.totalTimeoutMs = 20000;
        request.maxBodyBytes = kMaxBody;  // an asset is small; refuse a flood
        request.progress = [&](long long now, long long) {
            if (onBytes) onBytes(now);
            return !stopping();
        };
        engine::HttpClient::Response r = client_->Perform(request);
        Fetched f;
        if (!r.ok()) {
            f.error = std::move(r.error);
            return f;
        }
        f.status = r.status;
        f.body = std::move(r.body);
        return f;
    }

    bool stopping() {
        std::lock_guard lock(m_);
        return stop_;
    }

    // The content catalogue, fetched once per run (download thread only).
    std::shared_ptr<nlohmann::json> manifest_;

private:
    static constexpr size_t kMaxBody = 4 * 1024 * 1024;
    void Run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_);
                cv_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
                if (stop_) break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job(*this);
        }
        client_.reset();
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Job> jobs_;
    std::thread thread_;
    bool stop_ = false;
    std::unique_ptr<engine::HttpClient> client_;  // kept between jobs: its connection is reused
};

struct Entry {
    std::string id, type, path;
    long long size = 0;
};

// Fetches (once) and reads the catalogue; on failure *error says why.
std::vector<Entry> Catalogue(Downloader& d, const std::string& base, std::string* error) {
    if (!d.manifest_) {
        Fetched f = d.Get(base + "/assets/v1/catalog", {});
        if (f.status != 200) {
            *error = f.status ? fmt::format("content catalogue: HTTP {}", f.status)
                              : "content catalogue: " + f.error;
            return {};
        }
        auto j = nlohmann::json::parse(f.body, nullptr, false);
        if (!j.is_object() || !j.contains("assets") || !j["assets"].is_array()) {
            *error = "content catalogue: not a catalogue";
            return {};
        }
        d.manifest_ = std::make_shared<nlohmann::json>(std::move(j));
    }
    std::vector<Entry> out;
    for (auto& a : (*d.manifest_)["assets"]) {
        if (!a.is_object()) continue;
        Entry e;
        e.id = a.value("id", "");
        e.type = a.value("type", "");
        e.path = a.value("path", "");
        e.size = a.value("size", 0LL);
        // Only a path on the same server: a catalogue names no other host.
        if (e.id.empty() || e.path.rfind("/assets/v1/", 0) != 0) continue;
        out.push_back(std::move(e));
    }
    return out;
}

bool HasLabel(const nlohmann::json& manifest, const std::string& id, const std::string& label) {
    for (auto& a : manifest["assets"])
        if (a.is_object() && a.value("id", "") == id && a.contains("labels") && a["labels"].is_array())
            for (auto& l : a["labels"])
                if (l.is_string() && l.get<std::string>() == label) return true;
    return false;
}

// Downloads the given entries one after another into `handle`, then completes it on the main thread.
void DownloadInto(Downloader& d, const std::string& base, std::vector<Entry> entries, HandlePtr handle,
                  std::function<void(AssetPtr)> perAsset, std::string missing) {
    if (entries.empty()) {
        engine::MainThreadQueue::Post([handle, missing] { handle->Fail(missing); });
        return;
    }
    long long total = 0;
    for (auto& e : entries) total += std::max(0LL, e.size);
    long long before = 0;
    std::vector<std::pair<std::string, std::string>> bodies;  // type, body
    for (auto& e : entries) {
        Fetched f = d.Get(base + e.path, [&](long long now) { handle->SetProgress(before + now, total); });
        if (f.status != 200) {
            std::string why = f.status ? fmt::format("asset {}: HTTP {}", e.id, f.status)
                                       : "asset " + e.id + ": " + f.error;
            engine::MainThreadQueue::Post([handle, why] { handle->Fail(why); });
            return;
        }
        before += static_cast<long long>(f.body.size());
        handle->SetProgress(before, std::max(total, before));
        bodies.emplace_back(e.type, std::move(f.body));
    }
    engine::MainThreadQueue::Post([handle, bodies = std::move(bodies), perAsset] {
        std::vector<AssetPtr> results;
        for (auto& [type, body] : bodies) {
            std::string error;
            AssetPtr a = Addressables::Make(type, body, &error);
            if (!a) {
                handle->Fail(error);
                return;
            }
            if (perAsset) perAsset(a);
            results.push_back(std::move(a));
        }
        handle->Complete(std::move(results));
    });
}

class HttpProvider : public AssetProvider {
public:
    HandlePtr LoadAsset(const std::string& guid, const std::string& type) override {
        return Load([guid, type](Downloader&,
                                 const Entry& e) { return e.id == guid && (type.empty() || e.type == type); },
                    {}, "no asset " + guid + (type.empty() ? "" : " of type " + type));
    }
    HandlePtr LoadAssets(const std::string& label, const std::string& type,
                         std::function<void(AssetPtr)> perAsset) override {
        return Load(
            [label, type](Downloader& d, const Entry& e) {
                return HasLabel(*d.manifest_, e.id, label) && (type.empty() || e.type == type);
            },
            std::move(perAsset), "no assets under label " + label);
    }

private:
    // Downloads, on the download thread, the catalogue's entries that `wanted` picks; `none` is the
    // error when it picks nothing.
    HandlePtr Load(std::function<bool(Downloader&, const Entry&)> wanted,
                   std::function<void(AssetPtr)> perAsset, std::string none) {
        auto handle = std::make_shared<AsyncOperationHandle>();
        std::string base = cloud::CloudServices::Address();
        if (base.empty()) {
            handle->Fail("no services address");
            return handle;
        }
        Downloader::Shared().Post([=](Downloader& d) {
            std::string error;
            auto all = Catalogue(d, base, &error);
            std::vector<Entry> picked;
            for (auto& e : all)
                if (wanted(d, e)) picked.push_back(e);
            DownloadInto(d, base, std::move(picked), handle, perAsset, error.empty() ? none : error);
        });
        return handle;
    }
};

std::mutex& ProviderMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<AssetProvider>& Provider() {
    static std::shared_ptr<AssetProvider> p;
    return p;
}
std::shared_ptr<AssetProvider> CurrentProvider() {
    std::lock_guard lock(ProviderMutex());
    if (!Provider()) Provider() = std::make_shared<HttpProvider>();
    return Provider();
}

}  // namespace

void Addressables::RegisterType(const std::string& type, AssetFactory factory) {
    std::lock_guard lock(FactoryMutex());
    Factories()[type] = std::move(factory);
}

AssetPtr Addressables::Make(const std::string& type, const std::string& body, std::string* error) {
    AssetFactory f;
    {
        std::lock_guard lock(FactoryMutex());
        auto it = Factories().find(type);
        if (it != Factories().end()) f = it->second;
    }
    if (!f) {
        if (error) *error = "no factory for asset type " + type;
        return nullptr;
    }
    auto j = nlohmann::json::parse(body, nullptr, false);
    AssetPtr a = j.is_discarded() ? nullptr : f(j);
    if (!a && error) *error = "asset of type " + type + " could not be read";
    return a;
}

HandlePtr Addressables::LoadAssetAsync(const AssetReference& reference) {
    return CurrentProvider()->LoadAsset(reference.AssetGUID(), reference.AssetType());
}

HandlePtr Addressables::LoadAssetsAsync(const std::string& label, const std::string& type,
                                        std::function<void(AssetPtr)> perAsset) {
    return CurrentProvider()->LoadAssets(label, type, std::move(perAsset));
}

void Addressables::SetProvider(std::shared_ptr<AssetProvider> provider) {
    std::lock_guard lock(ProviderMutex());
    Provider() = std::move(provider);
}

void Addressables::Shutdown() {
    Downloader::Shared().Stop();
}

}  // namespace platform::assets
