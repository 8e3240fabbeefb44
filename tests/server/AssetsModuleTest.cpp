// Theme asset hosting over HTTP and the content build behind it: the shipped source builds, every
// label's hash is a plain 64-digit name that changes with its records, validators and ranges work,
// and a broken source leaves the rest of the server running.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "server/AssetsModule.h"
#include "server/ServerFixture.h"
#include "server/ThemeContent.h"

namespace services::test {
namespace {

// Checks theme content in two stages: BuildThemeContent called directly on source text, then the
// routes that serve built assets over HTTP. ShippedSource reads the real themes file from the
// source tree, so the first tests judge the data itself, while the refusal suite feeds in small
// broken sources and looks for the reason given. The AssetsTest cases begin at the catalogue or at
// the id of the theme catalogue and follow paths, sizes, ETags and byte ranges from there. The
// last test gives the server a source file that can't be read.
std::string ShippedSource() {
    std::ifstream in(std::string(TALLOWEN_SOURCE_DIR) + "/assets/themes/themes.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ThemeContentTest, ShippedSourceBuildsACatalogueOfColourLabels) {
    std::string error;
    auto content = BuildThemeContent(ShippedSource(), &error);
    // Fatal, because content is dereferenced from here on.
    ASSERT_TRUE(content) << error;
    ASSERT_GE(content->hashes.size(), 3u);
    for (auto& [label, hash] : content->hashes)
        EXPECT_TRUE(std::regex_match(hash, std::regex("[0-9A-F]{64}"))) << label;
    const HostedAsset* cat = content->Find(kThemeCatalogueId);
    ASSERT_TRUE(cat);
    EXPECT_EQ(cat->type, "ThemesObject");
    Json catalogue = Json::parse(cat->body);
    // One theme entry for each label that has a hash.
    ASSERT_EQ(catalogue["themes"].size(), content->hashes.size());
    EXPECT_EQ(catalogue["themes"][0]["variantType"], 1);
    // A label's records are compact theme JSON, indexed from 1 in source order.
    std::string label = catalogue["themes"][0]["name"];
    int expected = 1;
    for (auto& a : content->assets) {
        // Compares the whole list of labels, so assets with other labels, or with more than this
        // one, are passed over and don't advance the index.
        if (a.labels != std::vector<std::string>{label}) continue;
        // Position 0 means the body starts with this text, which pins the order of the keys and
        // the absence of spaces. The first match must have variantIndex 1, the next one 2.
        EXPECT_EQ(
            a.body.find("{\"type\":1,\"variantIndex\":" + std::to_string(expected++) + ",\"themeName\":"), 0u)
            << a.body;
    }
    // After n matches expected is n + 1, so 4 means at least three records. Without this a loop
    // that matched nothing would pass.
    EXPECT_GE(expected, 4);
}

TEST(ThemeContentTest, AChangedVariantChangesOnlyItsLabelsHash) {
    std::string source = ShippedSource();
    auto before = BuildThemeContent(source, nullptr);
    auto pos = source.find("9ccf5a");  // a background of the first label
    ASSERT_NE(pos, std::string::npos);
    // Swaps one hex digit and keeps the length, so the source stays valid and only a colour
    // differs.
    source.replace(pos, 6, "9ccf5b");
    auto after = BuildThemeContent(source, nullptr);
    ASSERT_TRUE(before && after);
    int changed = 0;
    // Adds 1 for each hash that differs. A label missing from the second build would get an empty
    // hash through [] and count as changed too.
    for (auto& [label, hash] : before->hashes) changed += after->hashes[label] != hash;
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(before->catalogueId, after->catalogueId);
}

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
// The reason is a piece of the expected error, not all of it.
struct BadSource {
    const char* name;
    const char* text;
    const char* reason;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadSource. It makes a failure show the name instead of raw bytes.
void PrintTo(const BadSource& s, std::ostream* os) {
    *os << s.name;
}

class ThemeContentRefusalTest : public ::testing::TestWithParam<BadSource> {};

TEST_P(ThemeContentRefusalTest, SaysWhatIsWrong) {
    std::string error;
    EXPECT_FALSE(BuildThemeContent(GetParam().text, &error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// ShortColour has five digits where 6 or 8 are required. PipeInName has no variants either, yet
// its error must speak of the name. In LabelTwice both entries are complete, so nothing but the
// repeated label is wrong.
INSTANTIATE_TEST_SUITE_P(
    Sources, ThemeContentRefusalTest,
    ::testing::Values(
        BadSource{"NotJson", "{", "not an object"},
        BadSource{
            "ShortColour",
            R"({"labels":[{"label":"l","themeName":"T","variants":[{)"
            R"("variantName":"A","playerAColor":"0072b","playerBColor":"e69f00","bgColor":"ffffff"}]}]})",
            "playerAColor is not 6 or 8"},
        BadSource{"PipeInName", R"({"labels":[{"label":"l","themeName":"T|U","variants":[]}]})",
                  "without \"|\""},
        BadSource{"NoVariants", R"({"labels":[{"label":"l","themeName":"T","variants":[]}]})",
                  "has no variants"},
        BadSource{"LabelTwice",
                  R"({"labels":[{"label":"l","themeName":"T","variants":[{"variantName":"A",)"
                  R"("playerAColor":"0072b2","playerBColor":"e69f00","bgColor":"ffffff"}]},)"
                  R"({"label":"l","themeName":"T","variants":[{"variantName":"A",)"
                  R"("playerAColor":"0072b2","playerBColor":"e69f00","bgColor":"ffffff"}]}]})",
                  "appears twice"}),
    [](const auto& info) { return std::string(info.param.name); });

class AssetsTest : public ServerTest {};

TEST_F(AssetsTest, CatalogueListsEveryAssetWithItsPathAndEachLabelsHash) {
    auto r = client.Get("/assets/v1/catalog");
    ASSERT_EQ(r.status, 200);
    Json m = r.json();
    ASSERT_TRUE(m["assets"].is_array());
    // The theme catalogue comes first in the list.
    EXPECT_EQ(m["assets"][0]["id"], kThemeCatalogueId);
    EXPECT_EQ(m["assets"][0]["type"], "ThemesObject");
    for (auto& a : m["assets"]) {
        // Uses the path as listed instead of building it from the id, so a wrong path in the
        // catalogue fails here.
        auto obj = client.Get(a["path"].get<std::string>());
        ASSERT_EQ(obj.status, 200) << a.dump();
        EXPECT_EQ(obj.body.size(), a["size"].get<size_t>());
    }
    EXPECT_FALSE(m["labels"].empty());
}

TEST_F(AssetsTest, ETagsAnswerUnchangedWith304) {
    for (std::string path :
         {std::string("/assets/v1/catalog"), std::string("/assets/v1/objects/") + kThemeCatalogueId}) {
        auto first = client.Get(path);
        std::string etag = first.header("ETag");
        ASSERT_FALSE(etag.empty()) << path;
        // The tag goes back exactly as received, quotes included. A match is answered without a
        // body, a different tag with the full 200.
        auto again = client.Send(boost::beast::http::verb::get, path, {}, {{"If-None-Match", etag}});
        EXPECT_EQ(again.status, 304) << path;
        EXPECT_TRUE(again.body.empty());
        auto other = client.Send(boost::beast::http::verb::get, path, {}, {{"If-None-Match", "\"other\""}});
        EXPECT_EQ(other.status, 200) << path;
    }
}

TEST_F(AssetsTest, ByteRangesAndUnknownAssets) {
    std::string path = std::string("/assets/v1/objects/") + kThemeCatalogueId;
    std::string whole = client.Get(path).body;
    auto part = client.Send(boost::beast::http::verb::get, path, {}, {{"Range", "bytes=2-5"}});
    EXPECT_EQ(part.status, 206);
    // Both ends of a range are included: 2-5 means bytes 2, 3, 4 and 5, hence a length of 4.
    EXPECT_EQ(part.body, whole.substr(2, 4));
    EXPECT_EQ(part.header("Content-Range"), "bytes 2-5/" + std::to_string(whole.size()));
    auto tail = client.Send(boost::beast::http::verb::get, path, {}, {{"Range", "bytes=3-"}});
    EXPECT_EQ(tail.body, whole.substr(3));
    // Starts past the end, which holds as long as the asset has no more than 99999 bytes.
    auto outside = client.Send(boost::beast::http::verb::get, path, {}, {{"Range", "bytes=99999-"}});
    EXPECT_EQ(outside.status, 416);
    auto junk = client.Send(boost::beast::http::verb::get, path, {}, {{"Range", "bytes=x-y"}});
    // A range that can't be parsed is ignored and the whole asset sent, unlike a well-formed one
    // that lies outside.
    EXPECT_EQ(junk.status, 200);
    EXPECT_EQ(client.Get("/assets/v1/objects/nothing-here").status, 404);
    // %2F is an encoded slash; the id gets the same 404 as any unknown one.
    EXPECT_EQ(client.Get("/assets/v1/objects/..%2F..%2Fetc%2Fpasswd").status, 404);
}

TEST(AssetsBrokenSourceTest, ServesRefusalsAndKeepsTheServerRunning) {
    auto o = ServerFixture::TestOptions();
    o.themeSourceFile = "/nonexistent/themes.json";
    ServerFixture fixture(o);
    // An unreadable theme source doesn't stop the start.
    ASSERT_TRUE(fixture.started()) << fixture.error();
    HttpClient client(fixture.port());
    // 503 and not 404: the route is there but has no content to serve.
    EXPECT_EQ(client.Get("/assets/v1/catalog").status, 503);
    EXPECT_EQ(client.Get("/health").status, 200);
    EXPECT_TRUE(fixture.LogContains("assets: no theme content: cannot read /nonexistent/themes.json"));
}

}  // namespace
}  // namespace services::test
