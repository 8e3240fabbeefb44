/*
 * Serves assets from the nearest place that has them and keeps what it fetched in two maps, one by
 * asset name and one by label. A single asset comes from its map or a download; a label is looked
 * up in its map, then in the cache file, then downloaded, and a download also writes that file.
 * Both routines poll their handle once a frame and report through the callbacks. Awake has to run
 * before a download can build theme objects, since it registers their makers.
 */
#include "game/framework/AddressablesManager.h"

#include <fmt/format.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/duel/themes/ThemeVariantObject.h"
#include "game/duel/themes/ThemesObject.h"

namespace tallowen {

namespace fs = std::filesystem;
using platform::assets::Addressables;
using platform::assets::AssetPtr;
using platform::assets::HandlePtr;

namespace {

// The engine's JSON object utility for the assets the loader keeps: a theme record's compact JSON.
std::string ToJsonText(const AssetPtr& asset) {
    if (auto* record = dynamic_cast<const ThemeVariantObject*>(asset.get())) return record->ToCompactJson();
    if (auto* catalogue = dynamic_cast<const ThemesObject*>(asset.get())) {
        nlohmann::ordered_json j = {{"themes", nlohmann::ordered_json::array()}};
        for (auto& t : catalogue->themes)
            j["themes"].push_back(
                {{"name", t.name}, {"variantType", static_cast<int32_t>(t.variantType)}, {"hash", t.hash}});
        return j.dump();
    }
    // Any other asset, or a null one, still takes a place in the joined text. Read back, "{}"
    // names no member and so gives a record with its default values.
    return "{}";
}

// One entry that is not an object rejects the whole catalogue, while a member that is missing or
// of the wrong kind only leaves that field at its default.
AssetPtr MakeThemesObject(const nlohmann::json& j) {
    if (!j.is_object() || !j.contains("themes") || !j["themes"].is_array()) return nullptr;
    auto catalogue = std::make_shared<ThemesObject>();
    for (auto& t : j["themes"]) {
        if (!t.is_object()) return nullptr;
        ThemeData d;
        if (t.contains("name") && t["name"].is_string()) d.name = t["name"];
        if (t.contains("hash") && t["hash"].is_string()) d.hash = t["hash"];
        // The number is not checked against the list: 9 is kept as 9, and ToString then writes it
        // as "9".
        if (t.contains("variantType") && t["variantType"].is_number_integer())
            d.variantType = static_cast<VariantType>(t["variantType"].get<int32_t>());
        catalogue->themes.push_back(std::move(d));
    }
    return catalogue;
}

// The parsed object is turned back into text because LoadFromJson takes text; this way downloaded
// and cached records pass the same member checks.
AssetPtr MakeThemeVariant(const nlohmann::json& j) {
    if (!j.is_object()) return nullptr;
    auto record = std::make_shared<ThemeVariantObject>();
    if (!record->LoadFromJson(j.dump())) return nullptr;
    return record;
}

std::string Percent(float fraction) {
    return fmt::format("{}", fraction * 100);
}

}  // namespace

void AddressablesManager::Awake() {
    BecomeInstance();
    // These names must equal the ones AssetTypeName returns, as LoadLabel passes those to the
    // asset system.
    Addressables::RegisterType("ThemesObject", MakeThemesObject);
    Addressables::RegisterType("ThemeVariantObject", MakeThemeVariant);
}

bool AddressablesManager::IsCacheFileName(const std::string& hash) {
    if (hash.size() != 64) return false;
    // The cast matters because isxdigit is undefined for negative char values. Dots and slashes
    // are not hexadecimal digits, so an accepted name cannot lead out of the data folder.
    for (char c : hash)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

Routine AddressablesManager::LoadReference(std::string assetName,
                                           const platform::assets::AssetReference* reference,
                                           std::function<void(float)> progress,
                                           std::function<void(AssetPtr)> success, std::function<void()> error,
                                           bool hasSuccess) {
    // The routine goes on after this report: a name already held is still answered, and otherwise
    // the load fails below and reaches the error callback.
    if (!reference) {
        Debug::LogError("Addressables: AssetReference is null.");
        co_await NextFrame();
    }
    Debug::Log("Addressables: Starting LoadAssetReferenceAsync: " + assetName);
    if (auto it = AddressableHandles_Objects.find(assetName); it != AddressableHandles_Objects.end()) {
        Debug::Log("Addressables: Successfully returning previously loaded asset: " + assetName);
        // The success function here is the template's wrapper and is set even when the caller gave
        // none, so hasSuccess carries that answer.
        if (hasSuccess) success(it->second);
        co_return;
    }
    // A missing reference asks for an empty identifier, which the asset system never finds.
    static const platform::assets::AssetReference none;
    HandlePtr handle = Addressables::LoadAssetAsync(reference ? *reference : none);
    // Progress is reported only while the load is pending: a handle that is done at once reports
    // none, and no final 100% is sent.
    while (!handle->IsDone()) {
        float f = handle->GetDownloadStatus().percentComplete;
        if (progress) progress(f);
        Debug::Log(fmt::format("Addressables: Asset {0} progress: {1}%", assetName, Percent(f)));
        co_await EndOfFrame();
    }
    // A failed load stores nothing, so a later call with the same name asks the asset system
    // again.
    if (AssetPtr result = handle->Result()) {
        Debug::Log("Addressables: Successfully loaded asset: " + assetName);
        AddressableHandles_Objects[assetName] = result;  // a second store under one name keeps the newer
        if (hasSuccess) success(result);
    } else {
        Debug::LogError("Addressables: Failed to load asset: " + assetName);
        if (error) error();
    }
    co_await NextFrame();
}

Routine AddressablesManager::LoadLabel(std::string labelName, std::string hash, std::string type,
                                       std::function<void(float)> progress,
                                       std::function<void(AssetListPtr)> success,
                                       std::function<void()> error) {
    if (labelName.empty()) {
        Debug::LogError("Addressables: AssetLabel is empty.");
        co_await NextFrame();
    }
    Debug::Log("Addressables: Starting LoadAssetByLabelAsync: " + labelName + " " + hash);
    auto answerFromMemory = [&] {
        if (success) success(AddressableHandles_ObjectsList[labelName]);
    };
    // The label alone decides here; the hash is not compared with the one the list was loaded
    // under.
    if (AddressableHandles_ObjectsList.count(labelName)) {
        Debug::Log("Addressables: Successfully returning previously loaded assets by label: " + labelName);
        answerFromMemory();
        co_return;
    }
    if (!IsCacheFileName(hash)) {
        Debug::LogError("Addressables: Refusing cache file name \"" + hash + "\" of label " + labelName +
                        ": it must be 64 hexadecimal characters");
        if (error) error();
        co_await NextFrame();
        co_return;
    }
    fs::path path = fs::path(Application::persistentDataPath()) / hash;
    Debug::Log("Addressables: Checking label: " + labelName + " by its hash " + hash + " in local storage " +
               path.string());
    std::error_code ec;
    // The error_code forms do not throw on file system errors; if the existence check fails, the
    // label is simply downloaded.
    fs::create_directories(path.parent_path(), ec);
    if (fs::exists(path, ec)) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // A file that could not be opened leaves the stream failed but not at its end, which
        // counts as damaged.
        bool damaged = !in.good() && !in.eof();
        std::string data = text.str();
        if (!damaged) Debug::Log("Addressables: Read data " + data);
        auto list = std::make_shared<AssetList>();
        size_t start = 0;
        // With a first record of 40 characters, the bar is found at 40, the piece is characters 0
        // to 39 and the next search starts at 41. Finding no further bar makes the rest the last
        // piece.
        while (!damaged) {
            size_t bar = data.find('|', start);
            std::string piece =
                data.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            auto record = std::make_shared<ThemeVariantObject>();
            // An empty piece stays a fresh record; anything else must read as a theme object.
            if (!piece.empty() && !record->LoadFromJson(piece)) damaged = true;
            list->push_back(record);
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        // The list is kept only when every piece was read; one bad record discards them all and
        // control falls through to the download.
        if (!damaged) {
            Debug::Log("Addressables: Successfully returning previously stored assets by label: " +
                       labelName);
            AddressableHandles_ObjectsList[labelName] = list;
            answerFromMemory();
            co_return;
        }
        Debug::LogError("Addressables: Cache file " + path.string() + " of label " + labelName +
                        " is damaged; removing it and downloading the label again");
        fs::remove(path, ec);
    }
    HandlePtr handle = Addressables::LoadAssetsAsync(labelName, type, [](AssetPtr) {});
    while (!handle->IsDone()) {
        float f = handle->GetDownloadStatus().percentComplete;
        if (progress) progress(f);
        Debug::Log(fmt::format("Addressables: Asset {0} progress: {1}%", labelName, Percent(f)));
        co_await EndOfFrame();
    }
    const auto& results = handle->Results();
    // An empty result counts as failure: no file is written and no list kept, so the next call
    // tries again.
    if (!results.empty()) {
        Debug::Log("Addressables: Successfully loaded assets by label: " + labelName);
        std::string joined;
        for (size_t i = 0; i < results.size(); ++i) {
            if (i) joined += '|';
            joined += ToJsonText(results[i]);
        }
        Debug::Log("Addressables: Write data " + joined);
        fs::path side = path;
        // Appending keeps the side file in the target's folder, and its 69-character name can
        // never pass IsCacheFileName.
        side += ".part";
        {
            std::ofstream out(side, std::ios::binary | std::ios::trunc);
            out << joined;
            out.close();
            if (!out) Debug::LogError("Addressables: could not write " + side.string());
        }
        fs::rename(side, path, ec);
        // Failing to store the file does not fail the load: the list is still kept in memory and
        // handed over.
        if (ec) {
            Debug::LogError("Addressables: could not store " + path.string() + ": " + ec.message());
            fs::remove(side, ec);
        }
        AddressableHandles_ObjectsList[labelName] = std::make_shared<AssetList>(results);
        // The caller gets a list of its own here, sharing the assets but not the vector kept in
        // the map.
        if (success) success(std::make_shared<AssetList>(results));
    } else {
        Debug::LogError("Addressables: Failed to load assets by label: " + labelName);
        if (error) error();
    }
    co_await NextFrame();
}

}  // namespace tallowen
