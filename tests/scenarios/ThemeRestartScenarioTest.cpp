// A theme applied as a player applies it, in the built game against a services server of the test's
// own: the board's halves take the tapped theme's colours in the screenshots, the theme is bought
// with a watched rewarded video, and the next launch on the same data folder shows it on the board
// with the labels read from their cache files, nothing downloaded again.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "engine/ImageCodec.h"
#include "game/framework/Utils.h"
#include "server/ServerFixture.h"
#include "server/ThemeContent.h"
#include "support/GameProcess.h"

namespace {

namespace fs = std::filesystem;

class ThemeRestartScenario : public tallowen::test::GameProcess {
protected:
    ThemeRestartScenario() : GameProcess("tallowen-theme-restart-") {}

    void SetUp() override {
        GameProcess::SetUp();
        // The shipped configuration with the rewarded advert in front of every apply.
        std::string config = ReadFile(fs::path(TALLOWEN_SOURCE_DIR) / "assets/services/config.json");
        config = std::regex_replace(config, std::regex("\"ENABLE_CUSTOMIZEAPPLY_AD\": false"),
                                    "\"ENABLE_CUSTOMIZEAPPLY_AD\": true");
        std::ofstream(dir / "config.json") << config;
        auto o = services::test::ServerFixture::TestOptions();
        o.configFile = (dir / "config.json").string();
        server = std::make_unique<services::test::ServerFixture>(o);
        ASSERT_TRUE(server->started()) << server->error();
    }

    int PlayOnOurServer(const std::string& script) {
        std::string url = fmt::format("http://127.0.0.1:{}", server->port());
        return Play(script, fmt::format("--services {0} --probe-url {0}/", url));
    }
    // Variant records fetched from the server so far (the catalogue object is fetched every opening).
    int RecordDownloads() const {
        int n = 0;
        for (auto& line : server->Log())
            n += line.find("/assets/v1/objects/") != std::string::npos &&
                 line.find(services::kThemeCatalogueId) == std::string::npos;
        return n;
    }
    // The script with each "@" replaced by the test's folder.
    std::string InFolder(std::string script) const {
        const std::string folder = dir.string();
        for (size_t at = script.find('@'); at != std::string::npos; at = script.find('@', at + folder.size()))
            script.replace(at, 1, folder);
        return script;
    }
    engine::TexturePtr Screenshot(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string why;
        engine::TexturePtr p = engine::ImageCodec::DecodePng(bytes, &why);
        EXPECT_TRUE(p) << name << ": " << why;
        return p;
    }

    std::unique_ptr<services::test::ServerFixture> server;
};

// The board beside the open screen at 540x960, rows from the top: player A's half above the rope,
// player B's below it, left of the tiles.
struct Area {
    int x0, y0, x1, y1;
};
constexpr Area kUpperHalf{0, 130, 250, 470}, kLowerHalf{0, 490, 250, 860};

int PixelsOf(const engine::TexturePtr& p, Area a, const std::string& hex) {
    if (!p) return -1;
    const engine::Color want = tallowen::Utils::GetColorFromHex(hex);
    int n = 0;
    for (int y = a.y0; y < a.y1; ++y)
        for (int x = a.x0; x < a.x1; ++x) {
            engine::Color c = p->GetPixel(x, y);
            n += std::abs(c.r - want.r) < 0.02f && std::abs(c.g - want.g) < 0.02f &&
                 std::abs(c.b - want.b) < 0.02f;
        }
    return n;
}

struct Theme {
    const char* a;
    const char* b;
    const char* bg;
};
constexpr Theme kDefault{"01acf8", "f8331f", "83cc28"}, kInkYellow{"000000", "f0e442", "6f8fa8"};

// Each figure's body covers a few thousand pixels of its half, the background most of the rest;
// a theme that is not shown leaves at most an eye's worth of its colours.
void ExpectBoardIn(const engine::TexturePtr& p, const Theme& shown, const Theme& other, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_GT(PixelsOf(p, kUpperHalf, shown.a), 2000);
    EXPECT_GT(PixelsOf(p, kLowerHalf, shown.b), 2000);
    EXPECT_GT(PixelsOf(p, kUpperHalf, shown.bg), 30000);
    EXPECT_GT(PixelsOf(p, kLowerHalf, shown.bg), 30000);
    EXPECT_LT(PixelsOf(p, kUpperHalf, other.a), 300);
    EXPECT_LT(PixelsOf(p, kLowerHalf, other.b), 300);
    EXPECT_LT(PixelsOf(p, kUpperHalf, other.bg) + PixelsOf(p, kLowerHalf, other.bg), 300);
}

TEST_F(ThemeRestartScenario, AnAppliedThemeIsOnTheBoardAtTheNextLaunchFromTheCachedLabels) {
    ASSERT_EQ(PlayOnOurServer(InFolder(R"(await 10 "Check Consent"
wait 0.5
click Canvas/AdsConsentPopup/Personalized
await 5 "notification_prompt {source=boot}"
wait 1
click Canvas/NotificationPopup/YesButton
wait 0.5
click PermissionDialog/Card/Allow
await 5 "Showing welcome for"
wait 0.5
click Canvas/WelcomePopup/OkButton
click Canvas/HowToPlayPopup/OkButton
wait 1
click Canvas/Menu/Customize
await 10 "ThemeTile: Ink Yellow isApplied False"
wait 1
screenshot @/before.png
click Canvas/Customize/ThemeScrollView/Content/Ink Yellow
wait 0.5
screenshot @/preview.png
click Canvas/Customize/ApplyButton
expect "AdsManager: I got RewardedVideoAdStartedEvent"
wait 11
click HouseAdsScreen/Close
wait 2
expect "Customize: saved {"type":1,"variantIndex":4,"themeName":"Clear Sight","variantName":"Ink Yellow""
)")),
              0)
        << output;
    ExpectBoardIn(Screenshot("before.png"), kDefault, kInkYellow, "the screen just opened");
    ExpectBoardIn(Screenshot("preview.png"), kInkYellow, kDefault, "the tapped tile's preview");
    const int downloaded = RecordDownloads();
    EXPECT_EQ(downloaded, 10) << "each variant of the three labels once";

    // A new process on the same data folder: the theme is on the board before anything is tapped,
    // its tile carries the applied mark, and every label comes from its cache file.
    ASSERT_EQ(PlayOnOurServer(InFolder(R"(await 10 "All Ready"
wait 1
click Canvas/Menu/Customize
await 10 "ThemeTile: Ink Yellow isApplied True"
wait 1
screenshot @/restarted.png
)")),
              0)
        << output;
    ExpectBoardIn(Screenshot("restarted.png"), kInkYellow, kDefault, "the next launch");
    for (const char* label : {"theme1", "theme2", "theme3"})
        EXPECT_NE(output.find(fmt::format(
                      "Addressables: Successfully returning previously stored assets by label: {}", label)),
                  std::string::npos)
            << label;
    EXPECT_EQ(output.find("Addressables: Successfully loaded assets by label"), std::string::npos);
    EXPECT_EQ(RecordDownloads(), downloaded);
}

}  // namespace
