#pragma once
// The theme content build: turns the designers' source file (assets/themes/themes.json) into what the
// assets service hosts. Each label of the source becomes one asset label whose variant records (the
// theme record's compact JSON) get their index from their place in the source; the catalogue asset
// lists every label with its category and the label's hash, the BLAKE2b-256 of its records in
// uppercase hexadecimal. The game names its cache file of a label after that hash, so a changed
// variant gives a new hash and a fresh download. Identifiers are derived from the label and the
// variant name, so they stay put across builds while those do.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/Json.h"

namespace services {

struct HostedAsset {
    std::string id;    // the asset's identifier, a GUID text
    std::string type;  // "ThemesObject" or "ThemeVariantObject"
    std::vector<std::string> labels;
    std::string body;  // the asset's JSON text, as served
    std::string etag;  // quoted strong validator of `body`
};

struct ThemeContent {
    std::vector<HostedAsset> assets;            // the catalogue asset first, then each label's variants
    std::map<std::string, std::string> hashes;  // label -> its hash
    std::string catalogueId;                    // the theme catalogue's identifier
    std::string manifest;                       // the content catalogue every client fetches first
    std::string manifestEtag;

    const HostedAsset* Find(const std::string& id) const;
};

// The identifier the game's customisation screen knows the theme catalogue by.
constexpr const char* kThemeCatalogueId = "5f0c8e1a-3b7d-4c2e-9a61-0d4b8f27c3e5";

// Builds the content from the source text; nothing with *error saying what is wrong (not JSON, a
// colour that is not six or eight hexadecimal digits, a "|" in a name, a label twice).
std::optional<ThemeContent> BuildThemeContent(const std::string& sourceText, std::string* error);

// The source file shipped in the assets folder (same search as the configuration file).
std::string DefaultThemeSourceFile();

}  // namespace services
