/*
 * Checks the theme source and builds from it, in memory, the asset bodies, label hashes, entity
 * tags and manifest that get served. Data flows one way: variant records are serialised first,
 * their text gives the label hash, the hashes fill the catalogue, and the finished bodies give the
 * sizes and tags for the manifest. A later step reads what an earlier one wrote, so the order
 * matters. The first invalid entry ends the build with no content at all.
 */
#include "server/ThemeContent.h"

#include <fmt/format.h>
#include <sodium.h>

#include <filesystem>
#include <set>

#include "server/ConfigModule.h"

namespace services {

namespace {

using Ordered = nlohmann::ordered_json;

// Hashes without a key, so equal text gives equal output on any machine. The 32 bytes become 64
// digits, high half of each byte first: 0x3F gives "3F", or "3f" when upper is false.
std::string Blake2Hex(const std::string& text, bool upper) {
    unsigned char out[32];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                       nullptr, 0);
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * sizeof out);
    for (unsigned char b : out) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// A stable GUID-shaped identifier from a name.
std::string NameGuid(const std::string& name) {
    // Takes the first 32 of the 64 digits, split 8-4-4-4-12. All of them come from the hash; no
    // UUID version bits are set.
    std::string h = Blake2Hex(name, false);
    return fmt::format("{}-{}-{}-{}-{}", h.substr(0, 8), h.substr(8, 4), h.substr(12, 4), h.substr(16, 4),
                       h.substr(20, 12));
}

bool IsColour(const Json& v) {
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    if (s.size() != 6 && s.size() != 8) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool IsName(const Json& v) {
    // '|' is refused because it separates the records in the text that a label's hash is taken
    // over.
    return v.is_string() && !v.get_ref<const std::string&>().empty() &&
           v.get_ref<const std::string&>().find('|') == std::string::npos;
}

}  // namespace

const HostedAsset* ThemeContent::Find(const std::string& id) const {
    for (auto& a : assets)
        if (a.id == id) return &a;
    return nullptr;
}

std::optional<ThemeContent> BuildThemeContent(const std::string& sourceText, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<ThemeContent> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (sodium_init() < 0) return fail("libsodium did not start");
    // With exceptions off, bad JSON yields a discarded value, which is not an object and so fails
    // the next check.
    Json source = Json::parse(sourceText, nullptr, false);
    if (!source.is_object() || !source.contains("labels") || !source["labels"].is_array())
        return fail("the theme source is not an object with a \"labels\" list");

    ThemeContent content;
    content.catalogueId = kThemeCatalogueId;
    Ordered catalogue = {{"themes", Ordered::array()}};
    std::vector<HostedAsset> variants;
    std::set<std::string> seen;
    for (auto& entry : source["labels"]) {
        // is_object must be tested first, since value() throws on anything else. A missing member
        // comes back as null and fails IsName.
        if (!entry.is_object() || !IsName(entry.value("label", Json())) ||
            !IsName(entry.value("themeName", Json())))
            return fail("a label needs a \"label\" and a \"themeName\" without \"|\"");
        std::string label = entry["label"];
        if (!seen.insert(label).second) return fail(fmt::format("label {} appears twice", label));
        const Json& list = entry.value("variants", Json());
        if (!list.is_array() || list.empty()) return fail(fmt::format("label {} has no variants", label));
        std::string joined;
        int index = 0;
        for (auto& v : list) {
            if (!v.is_object() || !IsName(v.value("variantName", Json())))
                return fail(fmt::format("a variant of {} needs a \"variantName\" without \"|\"", label));
            for (const char* key : {"playerAColor", "playerBColor", "bgColor"})
                if (!IsColour(v.value(key, Json())))
                    return fail(fmt::format("variant {} of {}: {} is not 6 or 8 hexadecimal digits",
                                            v["variantName"].get<std::string>(), label, key));
            // Raised before use, so the first variant has index 1. Reordering variants therefore
            // changes their records and the label's hash, but not their identifiers.
            ++index;
            // The theme record's compact JSON, member for member.
            Ordered record = {{"type", 1},
                              {"variantIndex", index},
                              {"themeName", entry["themeName"]},
                              {"variantName", v["variantName"]},
                              {"playerAColor", v["playerAColor"]},
                              {"playerBColor", v["playerBColor"]},
                              {"bgColor", v["bgColor"]}};
            HostedAsset asset;
            asset.type = "ThemeVariantObject";
            asset.id = NameGuid(label + "/" + v["variantName"].get<std::string>());
            asset.labels = {label};
            asset.body = record.dump();
            // The separator goes between records only: two variants give "{...}|{...}". The hash
            // covers these exact bytes, so member order, spacing and even the case of a colour
            // digit change it.
            if (!joined.empty()) joined += '|';
            joined += asset.body;
            variants.push_back(std::move(asset));
        }
        std::string hash = Blake2Hex(joined, true);
        content.hashes[label] = hash;
        catalogue["themes"].push_back({{"name", label}, {"variantType", 1}, {"hash", hash}});
    }

    HostedAsset cat;
    cat.id = content.catalogueId;
    cat.type = "ThemesObject";
    cat.labels = {"catalogue"};
    cat.body = catalogue.dump();
    content.assets.push_back(std::move(cat));
    // Variants wait in their own list because the catalogue comes first in assets, yet its body is
    // complete only once each label has been hashed.
    for (auto& v : variants) content.assets.push_back(std::move(v));

    Ordered manifest = {{"assets", Ordered::array()}, {"labels", Ordered::object()}};
    for (auto& a : content.assets) {
        // The tag is the first 32 hash digits inside quotes, 34 characters in all.
        a.etag = "\"" + Blake2Hex(a.body, false).substr(0, 32) + "\"";
        manifest["assets"].push_back({{"id", a.id},
                                      {"type", a.type},
                                      {"labels", a.labels},
                                      {"size", a.body.size()},
                                      {"path", "/assets/v1/objects/" + a.id}});
    }
    // hashes is a sorted map, so labels appear here in name order, while the catalogue keeps the
    // source's order.
    for (auto& [label, hash] : content.hashes) manifest["labels"][label] = hash;
    content.manifest = manifest.dump();
    content.manifestEtag = "\"" + Blake2Hex(content.manifest, false).substr(0, 32) + "\"";
    return content;
}

std::string DefaultThemeSourceFile() {
    namespace fs = std::filesystem;
    // The configuration's search, one folder over.
    fs::path config = ConfigModule::DefaultConfigFile();
    // Two steps up from the file, then down again: X/config/a.json leads to X/themes/themes.json.
    return (config.parent_path().parent_path() / "themes" / "themes.json").string();
}

}  // namespace services
