#pragma once
// The addressable asset system: assets named by an identifier or grouped under labels, hosted by the
// services (GET /assets/v1/catalog, /assets/v1/objects/{id}) and turned into engine objects by the
// factory registered for their type. A load answers at once with a handle; the download runs on the
// system's own thread, its progress moves as bytes arrive, and the result is built and the
// handle marked done on the main thread, through the engine's main-thread queue, so a caller polling
// the handle once a frame sees the result appear between two frames.
//
// A load that finds nothing (no address configured, an unknown identifier or label, a type without a
// factory, an asset of another type than asked, a transport or HTTP failure, a body that is not JSON)
// ends done with no result and the reason in error(). Nothing here throws.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace platform::assets {

using AssetPtr = std::shared_ptr<engine::Object>;

struct DownloadStatus {
    long long downloadedBytes = 0;
    long long totalBytes = 0;
    float percentComplete = 0;  // 0..1
};

// What a load hands back. Shared by the caller and the system; main thread reads, the download
// thread only moves the byte counts.
class AsyncOperationHandle {
public:
    bool IsDone() const { return done_; }
    // The asset of a load by identifier; none until done and after a failure.
    AssetPtr Result() const { return results_.empty() ? nullptr : results_.front(); }
    // The assets of a load by label, in the catalogue's order; empty until done and after a failure.
    const std::vector<AssetPtr>& Results() const { return results_; }
    bool Succeeded() const { return done_ && !results_.empty(); }
    const std::string& error() const { return error_; }
    DownloadStatus GetDownloadStatus() const;

    // For the system and for test doubles of it: progress from any thread, completion on the main one.
    void SetProgress(long long downloaded, long long total);
    void Complete(std::vector<AssetPtr> results);
    void Fail(std::string error);

private:
    bool done_ = false;
    std::vector<AssetPtr> results_;
    std::string error_;
    std::atomic<long long> downloaded_{0}, total_{0};
};
using HandlePtr = std::shared_ptr<AsyncOperationHandle>;

// Makes an engine object of one asset type from its JSON; none when the JSON does not fit.
using AssetFactory = std::function<AssetPtr(const nlohmann::json& body)>;

// A reference to one asset by identifier, as a scene setting holds it.
class AssetReference {
public:
    AssetReference() = default;
    explicit AssetReference(std::string guid) : guid_(std::move(guid)) {}
    virtual ~AssetReference() = default;
    const std::string& AssetGUID() const { return guid_; }
    virtual const char* AssetType() const { return ""; }  // "" asks for whatever type it is

private:
    std::string guid_;
};

// Where assets come from. The default one downloads from the services; tests put their own.
class AssetProvider {
public:
    virtual ~AssetProvider() = default;
    virtual HandlePtr LoadAsset(const std::string& guid, const std::string& type) = 0;
    // `type` "" takes every asset of the label; otherwise only the label's assets of that type.
    virtual HandlePtr LoadAssets(const std::string& label, const std::string& type,
                                 std::function<void(AssetPtr)> perAsset) = 0;
};

class Addressables {
public:
    Addressables() = delete;
    static void RegisterType(const std::string& type, AssetFactory factory);
    // Builds an asset of `type` from its body text, or none (unknown type, not JSON, refused).
    static AssetPtr Make(const std::string& type, const std::string& body, std::string* error = nullptr);

    static HandlePtr LoadAssetAsync(const AssetReference& reference);
    static HandlePtr LoadAssetsAsync(const std::string& label, const std::string& type,
                                     std::function<void(AssetPtr)> perAsset);

    // Replaces the provider (none: back to downloading from the services).
    static void SetProvider(std::shared_ptr<AssetProvider> provider);
    // Stops the download thread (transfers under way end as failures) and forgets the catalogue.
    static void Shutdown();
};

}  // namespace platform::assets
